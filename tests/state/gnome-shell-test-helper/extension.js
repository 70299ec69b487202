// For Plenwick's tests only, in a throwaway session: the tests move the focus and make input
// through org.gnome.Shell.Eval, which answers only in the shell's unsafe mode.
class TestHelper {
    enable() {
        this._was = global.context.unsafe_mode;
        global.context.unsafe_mode = true;
    }

    disable() {
        global.context.unsafe_mode = this._was;
    }
}

/* exported init */
function init() {
    return new TestHelper();
}
