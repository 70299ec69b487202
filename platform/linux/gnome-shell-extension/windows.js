// Tells Plenwick which window has the focus and what that window says of its program, lists the
// windows of applications, and passes on Plenwick's polite requests to close one, as the window's
// close button would. The object is exported on GNOME Shell's own session-bus connection: Plenwick
// reaches it at the name org.gnome.Shell, which no other program can hold.
import GLib from 'gi://GLib';
import Gio from 'gi://Gio';
import Meta from 'gi://Meta';

const objectPath = '/app/plenwick/Plenwick/ShellWindows';

const interfaceXml = `
<node>
  <interface name="app.plenwick.Plenwick.ShellWindows">
    <method name="GetState">
      <arg type="aa{sv}" name="windows" direction="out"/>
      <arg type="t" name="focused" direction="out"/>
    </method>
    <method name="CloseWindow">
      <arg type="t" name="id" direction="in"/>
      <arg type="b" name="asked" direction="out"/>
    </method>
    <signal name="FocusChanged">
      <arg type="t" name="id"/>
      <arg type="a{sv}" name="window"/>
    </signal>
    <signal name="WindowsChanged">
      <arg type="aa{sv}" name="windows"/>
    </signal>
    <signal name="Disabled"/>
  </interface>
</node>`;

// A window of an application: not the desktop, a panel or an unmanaged (override-redirect) window.
function isApplicationWindow(window) {
    if (!window || window.is_override_redirect())
        return false;
    const type = window.get_window_type();
    return type !== Meta.WindowType.DESKTOP && type !== Meta.WindowType.DOCK;
}

function text(value) {
    return new GLib.Variant('s', value ?? '');
}

// What the window says of its program. Mutter keeps a Wayland window's app id as its class.
function describe(window) {
    const wayland = window.get_client_type() === Meta.WindowClientType.WAYLAND;
    const pid = window.get_pid();
    return {
        id: new GLib.Variant('t', window.get_id()),
        appId: text(wayland ? window.get_wm_class() : ''),
        wmClass: text(wayland ? '' : window.get_wm_class()),
        wmClassInstance: text(wayland ? '' : window.get_wm_class_instance()),
        gtkApplicationId: text(window.get_gtk_application_id()),
        sandboxedAppId: text(window.get_sandboxed_app_id()),
        pid: new GLib.Variant('u', pid > 0 ? pid : 0),
        title: text(window.get_title()),
    };
}

export class WindowReporter {
    constructor() {
        this._windows = new Map(); // window -> its signal handlers
        this._listPending = 0;
        this._dbus = Gio.DBusExportedObject.wrapJSObject(interfaceXml, this);
        this._dbus.export(Gio.DBus.session, objectPath);
        this._displayHandlers = [
            global.display.connect('window-created', (_display, window) => {
                this._track(window);
                this._listChanged();
            }),
            global.display.connect('notify::focus-window', () => this._focusChanged()),
        ];
        for (const window of global.display.list_all_windows())
            this._track(window);
        // Whoever listens learns at once that the reporter is there, and what it sees.
        this._emitWindows();
        this._focusChanged();
    }

    destroy() {
        for (const id of this._displayHandlers)
            global.display.disconnect(id);
        for (const window of [...this._windows.keys()])
            this._untrack(window);
        if (this._listPending)
            GLib.source_remove(this._listPending);
        this._listPending = 0;
        this._dbus.emit_signal('Disabled', null);
        this._dbus.flush();
        this._dbus.unexport();
        this._dbus = null;
    }

    GetState() {
        const focused = this._focused();
        return [this._listed(), focused ? focused.get_id() : 0];
    }

    CloseWindow(id) {
        const window = [...this._windows.keys()].find(w => w.get_id() === id);
        if (!isApplicationWindow(window) || !window.can_close())
            return false;
        // The close a title-bar button gives: the program may ask to save, or refuse.
        window.delete(global.display.get_current_time_roundtrip());
        return true;
    }

    _track(window) {
        if (this._windows.has(window))
            return;
        const changed = () => {
            this._listChanged();
            if (window === global.display.focus_window)
                this._focusChanged();
        };
        this._windows.set(window, [
            window.connect('unmanaged', () => {
                this._untrack(window);
                this._listChanged();
            }),
            window.connect('notify::wm-class', changed),
            window.connect('notify::gtk-application-id', changed),
        ]);
    }

    _untrack(window) {
        for (const id of this._windows.get(window) ?? [])
            window.disconnect(id);
        this._windows.delete(window);
    }

    _focused() {
        const window = global.display.focus_window;
        return isApplicationWindow(window) ? window : null;
    }

    _listed() {
        return [...this._windows.keys()].filter(isApplicationWindow).map(describe);
    }

    _focusChanged() {
        const focused = this._focused();
        this._dbus.emit_signal('FocusChanged', new GLib.Variant('(ta{sv})',
            [focused ? focused.get_id() : 0, focused ? describe(focused) : {}]));
    }

    // Windows come and go in bursts (a session starting, a program opening several); one list each time.
    _listChanged() {
        if (this._listPending)
            return;
        this._listPending = GLib.idle_add(GLib.PRIORITY_DEFAULT_IDLE, () => {
            this._listPending = 0;
            this._emitWindows();
            return GLib.SOURCE_REMOVE;
        });
    }

    _emitWindows() {
        this._dbus.emit_signal('WindowsChanged', new GLib.Variant('(aa{sv})', [this._listed()]));
    }
}
