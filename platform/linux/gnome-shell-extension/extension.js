// GNOME Shell 45 and later load an extension as a module.
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';
import {WindowReporter} from './windows.js';

export default class PlenwickWindows extends Extension {
    enable() {
        this._reporter = new WindowReporter();
    }

    disable() {
        this._reporter?.destroy();
        this._reporter = null;
    }
}
