// GNOME Shell 43 and 44 load an extension as a script; the reporter itself is a module, which a
// script can import only by a dynamic import.
const {GLib} = imports.gi;
const Me = imports.misc.extensionUtils.getCurrentExtension();

class PlenwickWindows {
    enable() {
        this._wanted = true;
        const uri = GLib.filename_to_uri(GLib.build_filenamev([Me.path, 'windows.js']), null);
        import(uri).then(module => {
            if (this._wanted && !this._reporter)
                this._reporter = new module.WindowReporter();
        }).catch(e => logError(e, 'Plenwick window reporter'));
    }

    disable() {
        this._wanted = false;
        this._reporter?.destroy();
        this._reporter = null;
    }
}

/* exported init */
function init() {
    return new PlenwickWindows();
}
