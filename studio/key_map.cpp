/*
 * Turns one key press into one command by trying groups of keys in a fixed order and taking the
 * first that answers. An open text field comes first, then the F keys, the editor's keys and last
 * the transport's. The groups share keys, so the order decides: the editor's part gives back None
 * for what it leaves alone, which lets plain Left and Right reach the transport while Ctrl+Left
 * moves keys. Nothing is stored between presses; the state and tempo come in with the call.
 */
#include "studio/key_map.h"

namespace {

StudioCommand command(StudioAction action) {
    StudioCommand c;
    c.action = action;
    return c;
}

// Keys with no use in a field give FieldKeeps rather than None, so the caller can tell a key the
// field took from one that does nothing. Which field is open matters to Enter alone.
StudioCommand fieldCommand(const KeyPress& press, const KeyState& state) {
    switch (press.key) {
    case SDLK_ESCAPE: return command(StudioAction::CloseField);
    case SDLK_BACKSPACE: return command(StudioAction::FieldBackspace);
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return command(state.valueFieldOpen ? StudioAction::CommitValue : StudioAction::LeaveFilter);
    default: return command(StudioAction::FieldKeeps);
    }
}

// The editor's keys; None when the key is not the editor's.
StudioCommand editorCommand(const KeyPress& press, const KeyState& state, const Tempo& tempo) {
    const SDL_Keycode key = press.key;
    const bool ctrl = press.ctrl;
    const bool shift = press.shift;
    const bool alt = press.alt;
    // Shift is not tested, so Shift+Tab toggles the editor as well.
    if (key == SDLK_TAB && !ctrl && !alt) return command(StudioAction::ToggleEditor);
    // Undo and redo work with the panel hidden too.
    if (ctrl && ((key == SDLK_z && shift) || key == SDLK_y)) return command(StudioAction::Redo);
    // Shift is not tested here: Ctrl+Shift+Z has to be caught as Redo above, or it would undo.
    if (ctrl && key == SDLK_z) return command(StudioAction::Undo);
    if (!state.editorShown) return command(StudioAction::None);

    if (ctrl && key == SDLK_f) return command(StudioAction::FocusFilter);
    if (ctrl && key == SDLK_c) return command(StudioAction::CopySelection);
    if (ctrl && key == SDLK_a) return command(StudioAction::SelectAfter);
    // Shifted `=` is taken here, ahead of the plain `=` further down that opens the value field;
    // swapped, Shift+`=` would open the field.
    if ((key == SDLK_EQUALS && shift) || key == SDLK_PLUS || key == SDLK_KP_PLUS) return command(StudioAction::ZoomIn);
    if (key == SDLK_MINUS || key == SDLK_KP_MINUS) return command(StudioAction::ZoomOut);
    if (key == SDLK_UP) return command(StudioAction::LaneUp);
    if (key == SDLK_DOWN) return command(StudioAction::LaneDown);
    if (key == SDLK_EQUALS && !ctrl) return command(StudioAction::OpenValueField);

    if (ctrl && key == SDLK_v) return command(StudioAction::Paste);
    if (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_INSERT) return command(StudioAction::InsertKey);
    if (key == SDLK_i && !ctrl) return command(StudioAction::CycleInterpolation);
    if (key == SDLK_DELETE) return command(StudioAction::DeleteSelection);
    // Without Ctrl or Alt the arrows fall through to the transport. Alt outranks Shift: with 8
    // rows a beat and 32 a bar, Ctrl+Right gives 1, Ctrl+Shift+Right 8 and Alt+Right 32, with or
    // without Shift; Left gives the same negated.
    if ((key == SDLK_LEFT || key == SDLK_RIGHT) && (ctrl || alt)) {
        const int32_t step = alt ? tempo.rowsPerBar() : shift ? tempo.rowsPerBeat : 1;
        StudioCommand c = command(StudioAction::MoveKeys);
        c.rows = key == SDLK_LEFT ? -step : step;
        return c;
    }
    // Time at the playhead: ] inserts, [ removes, a beat (Shift: a bar);
    // Ctrl: in every lane shown.
    if (key == SDLK_LEFTBRACKET || key == SDLK_RIGHTBRACKET) {
        const int32_t span = shift ? tempo.rowsPerBar() : tempo.rowsPerBeat;
        StudioCommand c = command(StudioAction::ShiftTime);
        c.rows = key == SDLK_RIGHTBRACKET ? span : -span;
        c.allLanes = ctrl;
        return c;
    }
    return command(StudioAction::None);
}

// Shift makes Left/Right a beat instead of a bar; `,` and `.` step a row.
bool transportKeyOf(SDL_Keycode key, bool shift, TransportKey& out) {
    switch (key) {
    case SDLK_SPACE: out = TransportKey::PlayPause; return true;
    case SDLK_COMMA: out = TransportKey::RowBack; return true;
    case SDLK_PERIOD: out = TransportKey::RowForward; return true;
    case SDLK_LEFT: out = shift ? TransportKey::BeatBack : TransportKey::BarBack; return true;
    case SDLK_RIGHT: out = shift ? TransportKey::BeatForward : TransportKey::BarForward; return true;
    case SDLK_PAGEUP: out = TransportKey::JumpBack; return true;
    case SDLK_PAGEDOWN: out = TransportKey::JumpForward; return true;
    case SDLK_HOME: out = TransportKey::Start; return true;
    case SDLK_l: out = TransportKey::LoopPhrase; return true;
    default: return false;
    }
}

}  // namespace

// An action missing from this list counts as leaving keys alone, so a new one that edits them must
// be added. Undo and Redo answer false.
bool changesKeys(StudioAction action) {
    switch (action) {
    case StudioAction::Paste:
    case StudioAction::InsertKey:
    case StudioAction::CycleInterpolation:
    case StudioAction::DeleteSelection:
    case StudioAction::MoveKeys:
    case StudioAction::ShiftTime:
    case StudioAction::CommitValue: return true;
    default: return false;
    }
}

StudioCommand commandForKey(const KeyPress& press, const KeyState& state, const Tempo& tempo) {
    if (state.fieldOpen) return fieldCommand(press, state);
    if (press.key == SDLK_F1 && !press.repeat) return command(StudioAction::ToggleOverlay);
    if (press.key == SDLK_F5) return command(press.repeat ? StudioAction::None : StudioAction::ProbeNonFinite);
    const StudioCommand editor = editorCommand(press, state, tempo);
    if (editor.action != StudioAction::None) return editor;
    if (press.ctrl || press.alt) return command(StudioAction::None);
    StudioCommand c = command(StudioAction::Transport);
    // The command is already marked Transport, so when no key matches a fresh None goes back
    // instead of `c`, whose transport would still be its default, PlayPause.
    if (!transportKeyOf(press.key, press.shift, c.transport)) return command(StudioAction::None);
    // These two act once a press; the other transport keys follow the repeat, so holding `.` keeps
    // stepping rows.
    if (press.repeat && (c.transport == TransportKey::PlayPause || c.transport == TransportKey::LoopPhrase))
        return command(StudioAction::None);
    return c;
}
