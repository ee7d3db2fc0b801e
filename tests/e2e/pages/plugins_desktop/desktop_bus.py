"""A private session bus with a notification server and a file manager that record their calls.

As a program (run with the system's python3, which has the GObject bindings):
    desktop_bus.py RECORD_FILE   serves both names on $DBUS_SESSION_BUS_ADDRESS, appends one JSON
                                 line per call to RECORD_FILE, prints "ready" once both names are
                                 owned.
As a module: PrivateBus starts a bus daemon and this server for a scenario.
"""
import json
import os
import pathlib
import subprocess
import sys
import time

SYSTEM_PYTHON = "/usr/bin/python3"

INTERFACES = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" name="app_name" direction="in"/>
      <arg type="u" name="replaces_id" direction="in"/>
      <arg type="s" name="app_icon" direction="in"/>
      <arg type="s" name="summary" direction="in"/>
      <arg type="s" name="body" direction="in"/>
      <arg type="as" name="actions" direction="in"/>
      <arg type="a{sv}" name="hints" direction="in"/>
      <arg type="i" name="expire_timeout" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
  </interface>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowItems">
      <arg type="as" name="uris" direction="in"/><arg type="s" name="startup_id" direction="in"/>
    </method>
  </interface>
</node>
"""


def serve(record_path):
    from gi.repository import Gio, GLib

    node = Gio.DBusNodeInfo.new_for_xml(INTERFACES)
    record = open(record_path, "a", buffering=1)
    next_id = [0]

    def on_call(_conn, _sender, _path, interface, method, params, invocation):
        args = params.unpack()
        if method == "Notify":
            next_id[0] += 1
            record.write(json.dumps({"call": "Notify", "app_name": args[0], "summary": args[3],
                                     "body": args[4]}) + "\n")
            invocation.return_value(GLib.Variant("(u)", (next_id[0],)))
        elif method == "GetCapabilities":
            invocation.return_value(GLib.Variant("(as)", (["body"],)))
        elif method == "GetServerInformation":
            invocation.return_value(GLib.Variant("(ssss)", ("test-server", "veska", "1.0", "1.2")))
        elif method == "ShowItems":
            record.write(json.dumps({"call": "ShowItems", "uris": args[0]}) + "\n")
            invocation.return_value(None)
        else:
            invocation.return_value(None)

    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    for name, path, interface in (
        ("org.freedesktop.Notifications", "/org/freedesktop/Notifications", node.interfaces[0]),
        ("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", node.interfaces[1]),
    ):
        bus.register_object(path, interface, on_call, None, None)
        reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                              "RequestName", GLib.Variant("(su)", (name, 4)), GLib.VariantType("(u)"),
                              Gio.DBusCallFlags.NONE, -1, None)
        if reply.unpack()[0] != 1:
            sys.exit(f"could not own {name}")
    print("ready", flush=True)
    GLib.MainLoop().run()


class PrivateBus:
    """A session bus of the scenario's own with the recording server on it."""

    def __init__(self, folder):
        self.record = pathlib.Path(folder) / "bus-calls.jsonl"
        self.record.touch()

    def __enter__(self):
        from desktop import spawn  # the harness's: children that end with the test run

        self.daemon = spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.address = self.daemon.stdout.readline().strip()
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.address)
        self.server = spawn([SYSTEM_PYTHON, __file__, str(self.record)], env=env, stdout=subprocess.PIPE, text=True)
        if self.server.stdout.readline().strip() != "ready":
            raise RuntimeError("the test notification server did not start")
        return self

    def __exit__(self, *exc):
        from desktop import stop

        for process in (self.server, self.daemon):
            stop(process)

    def calls(self, name, count=1, timeout=10):
        """Waits until `count` calls of `name` are recorded and returns them."""
        deadline = time.monotonic() + timeout
        while True:
            lines = [json.loads(line) for line in self.record.read_text().splitlines() if line]
            found = [entry for entry in lines if entry["call"] == name]
            if len(found) >= count or time.monotonic() > deadline:
                return found
            time.sleep(0.05)


def program_env(bus):
    """The program's environment for a scenario on `bus`: no accessibility bus of its own, and a
    renderer that screenshots of the X display can see."""
    return {"DBUS_SESSION_BUS_ADDRESS": bus.address, "NO_AT_BRIDGE": "1", "WEBKIT_DISABLE_DMABUF_RENDERER": "1"}


if __name__ == "__main__":
    serve(sys.argv[1])
