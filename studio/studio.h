// The studio's window at work: music and picture together under a
// transport, shaders and tracks reloaded when saved, the overlay and the
// track editor over the picture, and the keys and mouse that drive them.
#pragma once

#include "demo/demo.h"
#include "demo/production.h"
#include "io/file_watcher.h"
#include "music/music_clock.h"
#include "music/waveform_peaks.h"
#include "platform/debug_gui.h"
#include "platform/window.h"
#include "shader/compile_report.h"
#include "studio/key_map.h"
#include "studio/overlay.h"
#include "studio/picture_reloader.h"
#include "studio/shader_reloader.h"
#include "studio/studio_options.h"
#include "studio/track_document.h"
#include "studio/track_editor.h"
#include "studio/track_editor_view.h"
#include "studio/track_reloader.h"
#include "studio/transport.h"

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <optional>
#include <string>
#include <vector>

// The author's files and lines, whatever form the driver's log takes: for
// the first build, --check and every rebuild.
inline constexpr CompileReportMode kStudioReportMode = CompileReportMode::EveryForm;

// How the studio builds the production's demo.
DemoBuildOptions studioBuild(const ProductionReading& reading);

// --check: builds every program offscreen and says how many built, with
// the driver's warnings and the reference compiler's verdict on each; 0 when
// all built and the reference compiler refused none (`strict`: and none
// warns).
int runCheck(const ProductionReading& reading, bool strict);

// The editor's picture of the music, or why there is none, and the line
// that says what it was made of.
struct MusicStrip {
    WaveformPeaks peaks;
    std::string why;
    std::string said;
};

class Studio {
public:
    Studio(const StudioOptions& options, const Production& production, Window& window, DebugGui& gui, Demo& demo);

    // Opens the music, watches the files and seeks to the first row; false
    // when the music can't be opened.
    bool start();
    // Frames until the window closes.
    void run();

private:
    using SteadyClock = std::chrono::steady_clock;

    // The files' stamps are examined when the watcher says one may have
    // changed; a rebuild may have read includes from new folders.
    void lookAtFiles(SteadyClock::time_point now);
    // Shows the music's strip once it has been made.
    void takeMusicStrip();

    void sayWatcherNotices();
    void handleEvents();

    // While a field of the editor has the keyboard, every key and text goes
    // to it, Escape too, which closes the field and never the studio. True
    // when the event was the field's.
    bool fieldEvent(const SDL_Event& event);
    void keyDown(const SDL_KeyboardEvent& key);
    void carryOut(const StudioCommand& command);

    // After an editor command: a change goes live and to the files at once.
    void edited(bool changed, const char* what);

    bool musicEnded() const { return !transport_.paused && !clock_.isPlaying(); }
    void press(TransportKey key);

    // Music and clock jump together; the feedback of the old place goes.
    void seek(double row, bool timed);

    void frame();
    // The row exactly (shortest round trip), so a row a hair below a loop's
    // end never reads as the end.
    static void logFrame(double row);

    void drawOverlay(float cpuMs, const FramePassTimes& passes);
    // F5: the not-a-number probe, its lines printed and kept for the overlay.
    void probeNonFiniteValues();
    void drawEditor();
    std::vector<std::string> documentTrackNames() const;
    std::vector<std::string> deviceTrackNames();

    Window& window_;
    DebugGui& gui_;
    Demo& demo_;
    const Production production_;
    MusicClock& clock_;
    Transport transport_;
    Overlay overlay_;
    ShaderReloader shaders_{kStudioReportMode};
    PictureReloader pictures_;
    TrackDocument document_;
    TrackEditor editor_{document_};
    TrackEditorView view_{editor_, production_.tempo};
    struct LaneInputs {
        uint64_t revision = ~0ull;
        size_t tracks = 0;
        int ping = -1;
        int pong = -1;
        bool operator==(const LaneInputs& o) const {
            return revision == o.revision && tracks == o.tracks && ping == o.ping && pong == o.pong;
        }
    };
    LaneInputs lanes_;
    std::optional<TrackReloader> tracks_;
    FileWatcher watcher_;
    uint64_t watchedGeneration_ = 0;
    double startRow_ = 0.0;
    double songRows_ = 0.0;
    double row_ = 0.0;
    double seconds_ = 0.0;
    bool seeked_ = false;
    double seekRow_ = 0.0;
    bool seekPending_ = false;
    bool shownFirst_ = false;
    std::future<MusicStrip> strip_;
    bool logFrames_ = false;
    bool shiftHeld_ = false;
    SteadyClock::time_point seekStart_;
    std::string probeNotes_;   // the last probe's lines, for the overlay
    std::string openingText_;  // the text event of the key that just opened a field
    // Edits not yet on screen, oldest first; drawn once a frame has rendered them.
    struct PendingEdit {
        const char* what;
        SteadyClock::time_point start;
        bool drawn;
    };
    std::vector<PendingEdit> edits_;
};
