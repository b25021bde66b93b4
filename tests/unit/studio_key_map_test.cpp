// The studio's keys as a table: a key, its modifiers and what has the
// keyboard, to the command the studio carries out.
#include "studio/key_map.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace {

// Another production's: 3 rows a beat, 4 beats a bar, so a beat, a bar and
// a row are all told apart.
constexpr Tempo kOther{127.5, 3, 4};

// Bits to be joined with |, such as Ctrl | Shift = 3. The enum is unscoped so that the result is a
// plain int the tables can hold. Repeat is no modifier but rides along as a fourth bit, to keep a
// table row short.
enum Mods { None = 0, Ctrl = 1, Shift = 2, Alt = 4, Repeat = 8 };

KeyPress pressOf(SDL_Keycode key, int mods) {
    KeyPress press;
    press.key = key;
    press.ctrl = mods & Ctrl;
    press.shift = mods & Shift;
    press.alt = mods & Alt;
    press.repeat = mods & Repeat;
    return press;
}

// What has the keyboard, as one choice instead of three flags, so that a table can't ask for a
// contradictory state.
enum class Has { Nothing, Editor, Filter, ValueField };

// An open field implies a shown editor, and the value field sets both field flags. Filter is thus
// told from ValueField by valueFieldOpen alone.
KeyState stateOf(Has has) {
    KeyState state;
    state.editorShown = has != Has::Nothing;
    state.fieldOpen = has == Has::Filter || has == Has::ValueField;
    state.valueFieldOpen = has == Has::ValueField;
    return state;
}

// One row of a table. The defaults are expectations too: a case that leaves out rows and allLanes
// requires the command to carry 0 and false.
struct Case {
    SDL_Keycode key;
    int mods;
    Has has;
    StudioAction action;
    int32_t rows = 0;
    bool allLanes = false;
};

// Runs each case through commandForKey at the tempo kOther, where a beat is 3 rows and a bar 3 x 4
// = 12. Row counts in the tables hold for that tempo only.
void expectTable(const Case* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const Case& c = cases[i];
        const StudioCommand command = commandForKey(pressOf(c.key, c.mods), stateOf(c.has), kOther);
        // The index comes first because the same key appears in several cases and its code is
        // printed only as a number.
        const std::string where = "row " + std::to_string(i) + ": key " + std::to_string(c.key) + " mods " +
                                  std::to_string(c.mods) + " has " + std::to_string(static_cast<int>(c.has));
        EXPECT_EQ(static_cast<int>(command.action), static_cast<int>(c.action)) << where;
        EXPECT_EQ(command.rows, c.rows) << where;
        EXPECT_EQ(command.allLanes, c.allLanes) << where;
    }
}

// An open field is asked before the other bindings. Keys it has no use for give FieldKeeps and not
// None, so the caller can tell a key the field has taken from one that is bound to nothing. Enter
// is the only key here whose command depends on the field: it leaves the filter but commits a
// value. Modifiers don't alter that, as Ctrl with the keypad's Enter shows.
TEST(StudioKeyMap, AnOpenFieldTakesEveryKeyAndActsOnEscapeBackspaceAndEnter) {
    const Case cases[] = {
        {SDLK_ESCAPE, None, Has::Filter, StudioAction::CloseField},
        {SDLK_ESCAPE, None, Has::ValueField, StudioAction::CloseField},
        {SDLK_BACKSPACE, None, Has::ValueField, StudioAction::FieldBackspace},
        {SDLK_BACKSPACE, Repeat, Has::Filter, StudioAction::FieldBackspace},
        {SDLK_RETURN, None, Has::Filter, StudioAction::LeaveFilter},
        {SDLK_KP_ENTER, None, Has::Filter, StudioAction::LeaveFilter},
        {SDLK_RETURN, None, Has::ValueField, StudioAction::CommitValue},
        {SDLK_KP_ENTER, Ctrl, Has::ValueField, StudioAction::CommitValue},
        // Keys that do something elsewhere are the field's while it is open.
        {SDLK_SPACE, None, Has::ValueField, StudioAction::FieldKeeps},
        {SDLK_F1, None, Has::Filter, StudioAction::FieldKeeps},
        {SDLK_F5, None, Has::ValueField, StudioAction::FieldKeeps},
        {SDLK_TAB, None, Has::Filter, StudioAction::FieldKeeps},
        {SDLK_z, Ctrl, Has::ValueField, StudioAction::FieldKeeps},
        {SDLK_DELETE, None, Has::ValueField, StudioAction::FieldKeeps},
        {SDLK_l, None, Has::Filter, StudioAction::FieldKeeps},
        {SDLK_EQUALS, None, Has::ValueField, StudioAction::FieldKeeps},
    };
    expectTable(cases, std::size(cases));
}

// The equals key has three readings: with Shift it is a plus and zooms in, alone or with Alt it
// opens the value field, and with Ctrl it does nothing. Held down, F1 and F5 do nothing after the
// first press, while Tab goes on toggling. Undo and redo work with the panel hidden, but zooming,
// lanes, selection and the filter need it shown.
TEST(StudioKeyMap, WindowAndEditorKeysWithTheEditorShownOrHidden) {
    const Case cases[] = {
        {SDLK_F1, None, Has::Nothing, StudioAction::ToggleOverlay},
        {SDLK_F1, Ctrl, Has::Editor, StudioAction::ToggleOverlay},
        {SDLK_F1, Repeat, Has::Editor, StudioAction::None},
        // The probe, editor shown or not; held down it runs once.
        {SDLK_F5, None, Has::Nothing, StudioAction::ProbeNonFinite},
        {SDLK_F5, Ctrl, Has::Editor, StudioAction::ProbeNonFinite},
        {SDLK_F5, Repeat, Has::Nothing, StudioAction::None},
        {SDLK_TAB, None, Has::Nothing, StudioAction::ToggleEditor},
        {SDLK_TAB, Shift | Repeat, Has::Editor, StudioAction::ToggleEditor},
        {SDLK_TAB, Ctrl, Has::Editor, StudioAction::None},
        {SDLK_TAB, Alt, Has::Editor, StudioAction::None},
        // Undo and redo with the panel hidden too.
        {SDLK_z, Ctrl, Has::Nothing, StudioAction::Undo},
        {SDLK_z, Ctrl, Has::Editor, StudioAction::Undo},
        {SDLK_z, Ctrl | Shift, Has::Nothing, StudioAction::Redo},
        {SDLK_y, Ctrl, Has::Editor, StudioAction::Redo},
        {SDLK_z, None, Has::Editor, StudioAction::None},
        {SDLK_y, None, Has::Editor, StudioAction::None},
        // The rest only with the panel shown.
        {SDLK_f, Ctrl, Has::Editor, StudioAction::FocusFilter},
        {SDLK_f, Ctrl, Has::Nothing, StudioAction::None},
        {SDLK_c, Ctrl, Has::Editor, StudioAction::CopySelection},
        {SDLK_a, Ctrl, Has::Editor, StudioAction::SelectAfter},
        {SDLK_a, None, Has::Editor, StudioAction::None},
        {SDLK_EQUALS, Shift, Has::Editor, StudioAction::ZoomIn},
        {SDLK_PLUS, None, Has::Editor, StudioAction::ZoomIn},
        {SDLK_KP_PLUS, None, Has::Editor, StudioAction::ZoomIn},
        {SDLK_MINUS, None, Has::Editor, StudioAction::ZoomOut},
        {SDLK_KP_MINUS, Ctrl, Has::Editor, StudioAction::ZoomOut},
        {SDLK_MINUS, None, Has::Nothing, StudioAction::None},
        {SDLK_UP, None, Has::Editor, StudioAction::LaneUp},
        {SDLK_DOWN, Shift, Has::Editor, StudioAction::LaneDown},
        {SDLK_UP, None, Has::Nothing, StudioAction::None},
        {SDLK_EQUALS, None, Has::Editor, StudioAction::OpenValueField},
        {SDLK_EQUALS, Alt, Has::Editor, StudioAction::OpenValueField},
        {SDLK_EQUALS, Ctrl, Has::Editor, StudioAction::None},
        {SDLK_EQUALS, None, Has::Nothing, StudioAction::None},
    };
    expectTable(cases, std::size(cases));
}

// With 3 rows a beat and 12 a bar, the steps 1, 3 and 12 can't be mistaken for each other. Alt
// wins over Shift when keys are moved: Alt+Shift+Right is still 12 rows. For the brackets Shift
// sets the distance and Ctrl only widens the edit to every lane, so Ctrl+] stays at 3 rows.
TEST(StudioKeyMap, KeyEditsCountTheirRowsInTheTempo) {
    const Case cases[] = {
        {SDLK_v, Ctrl, Has::Editor, StudioAction::Paste},
        {SDLK_v, None, Has::Editor, StudioAction::None},
        {SDLK_RETURN, None, Has::Editor, StudioAction::InsertKey},
        {SDLK_KP_ENTER, None, Has::Editor, StudioAction::InsertKey},
        {SDLK_INSERT, None, Has::Editor, StudioAction::InsertKey},
        {SDLK_RETURN, None, Has::Nothing, StudioAction::None},
        {SDLK_i, None, Has::Editor, StudioAction::CycleInterpolation},
        {SDLK_i, Alt, Has::Editor, StudioAction::CycleInterpolation},
        {SDLK_i, Ctrl, Has::Editor, StudioAction::None},
        {SDLK_DELETE, None, Has::Editor, StudioAction::DeleteSelection},
        {SDLK_DELETE, None, Has::Nothing, StudioAction::None},
        // Ctrl moves keys a row, Ctrl+Shift a beat, Alt a bar.
        {SDLK_LEFT, Ctrl, Has::Editor, StudioAction::MoveKeys, -1},
        {SDLK_RIGHT, Ctrl, Has::Editor, StudioAction::MoveKeys, 1},
        {SDLK_RIGHT, Ctrl | Shift, Has::Editor, StudioAction::MoveKeys, 3},
        {SDLK_LEFT, Alt, Has::Editor, StudioAction::MoveKeys, -12},
        {SDLK_RIGHT, Alt | Shift, Has::Editor, StudioAction::MoveKeys, 12},
        {SDLK_LEFT, Ctrl, Has::Nothing, StudioAction::None},
        // ] inserts a beat, [ removes one; Shift a bar; Ctrl in every lane.
        {SDLK_RIGHTBRACKET, None, Has::Editor, StudioAction::ShiftTime, 3},
        {SDLK_LEFTBRACKET, None, Has::Editor, StudioAction::ShiftTime, -3},
        {SDLK_RIGHTBRACKET, Shift, Has::Editor, StudioAction::ShiftTime, 12},
        {SDLK_LEFTBRACKET, Ctrl | Shift, Has::Editor, StudioAction::ShiftTime, -12, true},
        {SDLK_RIGHTBRACKET, Ctrl, Has::Editor, StudioAction::ShiftTime, 3, true},
        {SDLK_RIGHTBRACKET, None, Has::Nothing, StudioAction::None},
    };
    expectTable(cases, std::size(cases));
}

// Has its own table and loop because expectTable doesn't compare a command's transport key.
// Commas, periods and arrows repeat while held, so that one can run through the rows; Space and L
// must not, or holding them would flip their state over and over.
TEST(StudioKeyMap, TheTransportWithoutCtrlOrAltAndSpaceAndLOncePerPress) {
    struct TransportCase {
        SDL_Keycode key;
        int mods;
        Has has;
        bool transport;
        // Compared only where `transport` is true; in the other cases PlayPause just fills the
        // place.
        TransportKey to;
    } cases[] = {
        {SDLK_SPACE, None, Has::Nothing, true, TransportKey::PlayPause},
        {SDLK_SPACE, None, Has::Editor, true, TransportKey::PlayPause},
        {SDLK_SPACE, Repeat, Has::Editor, false, TransportKey::PlayPause},
        {SDLK_l, None, Has::Editor, true, TransportKey::LoopPhrase},
        {SDLK_l, Repeat, Has::Nothing, false, TransportKey::LoopPhrase},
        {SDLK_COMMA, Repeat, Has::Editor, true, TransportKey::RowBack},
        {SDLK_PERIOD, None, Has::Nothing, true, TransportKey::RowForward},
        {SDLK_LEFT, None, Has::Editor, true, TransportKey::BarBack},
        {SDLK_RIGHT, Repeat, Has::Editor, true, TransportKey::BarForward},
        {SDLK_LEFT, Shift, Has::Editor, true, TransportKey::BeatBack},
        {SDLK_RIGHT, Shift, Has::Nothing, true, TransportKey::BeatForward},
        {SDLK_PAGEUP, None, Has::Editor, true, TransportKey::JumpBack},
        {SDLK_PAGEDOWN, None, Has::Editor, true, TransportKey::JumpForward},
        {SDLK_HOME, None, Has::Editor, true, TransportKey::Start},
        // With the panel hidden, Ctrl and Alt arrows move nothing.
        {SDLK_LEFT, Ctrl, Has::Nothing, false, TransportKey::PlayPause},
        {SDLK_HOME, Alt, Has::Editor, false, TransportKey::PlayPause},
        {SDLK_SPACE, Ctrl, Has::Editor, false, TransportKey::PlayPause},
        {SDLK_l, Ctrl, Has::Nothing, false, TransportKey::PlayPause},
        {SDLK_x, None, Has::Editor, false, TransportKey::PlayPause},
        {SDLK_ESCAPE, None, Has::Editor, false, TransportKey::PlayPause},
    };
    for (const TransportCase& c : cases) {
        const StudioCommand command = commandForKey(pressOf(c.key, c.mods), stateOf(c.has), kOther);
        const std::string where = std::string("key ") + std::to_string(c.key) + " mods " + std::to_string(c.mods);
        // A case that is not transport must give None, not merely some other command. That is why
        // Ctrl+Left is tried with the panel hidden: with the editor shown it would move keys.
        EXPECT_EQ(command.action, c.transport ? StudioAction::Transport : StudioAction::None) << where;
        if (c.transport) {
            EXPECT_EQ(command.transport, c.to) << where;
        }
    }
}

TEST(StudioKeyMap, OnlyTheCommandsThatChangeKeysWaitForATextThatParses) {
    // Committing a value is in this list but opening its field is not, since the keys change only
    // on commit.
    const StudioAction changing[] = {
        StudioAction::Paste,           StudioAction::InsertKey, StudioAction::CycleInterpolation,
        StudioAction::DeleteSelection, StudioAction::MoveKeys,  StudioAction::ShiftTime,
        StudioAction::CommitValue};
    for (const StudioAction a : changing) EXPECT_TRUE(changesKeys(a)) << static_cast<int>(a);
    // Undo and redo must count as keeping keys, so that they still work on a text that doesn't
    // parse. This list is a selection: actions such as ZoomOut and ToggleEditor are not in it, and
    // a new action has to be added to one of the lists by hand to be tested.
    const StudioAction keeping[] = {StudioAction::Undo,        StudioAction::Redo,        StudioAction::CopySelection,
                                    StudioAction::SelectAfter, StudioAction::LeaveFilter, StudioAction::OpenValueField,
                                    StudioAction::Transport,   StudioAction::ZoomIn,      StudioAction::CloseField};
    for (const StudioAction a : keeping) EXPECT_FALSE(changesKeys(a)) << static_cast<int>(a);
}

}  // namespace
