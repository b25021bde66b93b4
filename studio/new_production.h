// A new production made from a song (quillmoth_studio --new): what it holds
// and what its files say. Pure: names and numbers in, texts and a plan of
// files out; new_production_files.h does the writing.
//
// The production plays at once: its res/production.conf names the song and
// its tempo and two starter scenes, one in the mainImage form; its tracks
// switch between the scenes every eight bars, flash on every bar and count
// the beats for the scenes to move with.
#pragma once

#include "music/tempo.h"

#include <string>
#include <vector>

// What the author asked for and what the song told.
struct NewProduction {
    std::string name;           // the production's name
    std::string musicFileName;  // the song's own file name, kept under res/
    Tempo tempo;
    // The tempo was estimated from the song rather than given, with this
    // confidence (0 to 1).
    bool tempoEstimated = false;
    double confidence = 0.0;
    bool beatFound = true;      // false: no beat was found, the tempo is a stand-in
    double musicSeconds = 0.0;  // the song's length
};

// A name from a music file's name: without its extension, with what
// production.conf can't hold ('#', control characters) left out and its ends
// trimmed; "production" when nothing is left.
std::string nameFromMusicFile(const std::string& musicFileName);

// --tempo's value by the production file's own rule. False with `error`
// naming the option, the value and the rule.
bool readNewTempo(const std::string& text, double& beatsPerMinute, std::string& error);

// --name's value trimmed. False with `error` when it is empty or holds what
// production.conf can't keep ('#' starts a comment there; control
// characters).
bool readNewName(const std::string& text, std::string& name, std::string& error);

// The tempo as production.conf writes it: plain decimals, at most two after
// the point for an estimate, every digit for a tempo given.
std::string tempoText(double beatsPerMinute, bool estimated);

// The scenes, in the order the scene tracks select them.
struct StarterScene {
    const char* name;  // its tracks' prefix
    const char* file;  // under res/shader/
    const char* source;
};
const std::vector<StarterScene>& starterScenes();

// res/production.conf's text.
std::string newProductionText(const NewProduction& production);

// res/rocket/demo.tracks's text: the scene tracks (a switch every eight bars),
// Composite:rFlash on every bar and each scene's rBeat counting beats, to the
// end of the song.
std::string newTrackText(const NewProduction& production);

// The texts checked by the one reader of each format: false with `error`
// when production.conf would not read back as what was asked (a music file
// name it can't hold, say) or the tracks would not compile.
bool checkNewProduction(const NewProduction& production, std::string& error);

// A file of the new production, by where it comes from.
struct PlannedFile {
    enum class From {
        Text,           // `text`, written
        Shipped,        // the shipped production's file of the same path
        ShippedFolder,  // the shipped production's folder of the same path, whole
        Music,          // the song given
    };
    std::string path;  // under the production's folder, '/' between parts
    From from = From::Text;
    std::string text;
};

// Every file, in the order they are made; the compiled tracks follow from
// res/rocket/demo.tracks.
std::vector<PlannedFile> newProductionPlan(const NewProduction& production);

// The shipped files a new production takes, which a folder must hold to be
// the shipped production's.
const std::vector<std::string>& shippedFilesForNew();

// A word as a POSIX shell reads it back: as it is when it holds only plain
// characters, else in single quotes.
std::string shellWord(const std::string& word);

// The lines printed once it is made: what it holds and the commands next,
// `studio` being how to run the studio.
std::string newProductionReport(const NewProduction& production, const std::string& folder, size_t compiledTracks,
                                const std::string& studio);
