// The studio's keys as a pure map: a key with its modifiers, and what has the
// keyboard (an open field of the editor, the editor shown or hidden), to the
// command the studio carries out. No SDL calls: keycodes are plain numbers.
#pragma once

#include "music/tempo.h"
#include "studio/transport.h"

#include <SDL_keycode.h>

#include <cstdint>

enum class StudioAction {
    None,  // the key does nothing here
    // An open field takes every key; these are the ones it acts on.
    FieldKeeps,  // any other key: the field has it, nothing happens
    CloseField,
    FieldBackspace,
    LeaveFilter,
    CommitValue,
    // The window.
    ToggleOverlay,
    // The not-a-number probe over the production as saved.
    ProbeNonFinite,
    ToggleEditor,
    // The editor.
    Undo,
    Redo,
    FocusFilter,
    CopySelection,
    SelectAfter,
    ZoomIn,
    ZoomOut,
    LaneUp,
    LaneDown,
    OpenValueField,
    // The editor's commands that change keys.
    Paste,
    InsertKey,
    CycleInterpolation,
    DeleteSelection,
    MoveKeys,
    ShiftTime,
    // The music.
    Transport,
};

struct StudioCommand {
    StudioAction action = StudioAction::None;
    TransportKey transport = TransportKey::PlayPause;  // Transport
    int32_t rows = 0;                                  // MoveKeys, ShiftTime: signed, in rows
    bool allLanes = false;                             // ShiftTime: every lane shown, not the selected one
};

// Whether a command changes keys, so waits while the track text does not parse.
bool changesKeys(StudioAction action);

// One key going down.
struct KeyPress {
    SDL_Keycode key = SDLK_UNKNOWN;
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool repeat = false;  // held down, the system repeating it
};

// What has the keyboard when the key goes down.
struct KeyState {
    bool fieldOpen = false;       // a text field of the editor
    bool valueFieldOpen = false;  // that field is the value field (else the filter)
    bool editorShown = false;
};

// With a field open every key is the field's. Otherwise: F1, F5, the editor's
// keys (Tab, undo and redo also with the editor hidden), then, without Ctrl
// or Alt, the transport; F1, F5, Space and L do not repeat. Beats and bars count in
// `tempo`.
StudioCommand commandForKey(const KeyPress& press, const KeyState& state, const Tempo& tempo);
