#!/usr/bin/python3
# Owns the Secret Service's name on the session bus and never answers a call: with no main loop,
# every method call to it stays queued. Prints "ready" once the name is its own.
import sys
import time

import dbus

bus = dbus.SessionBus()
if bus.request_name("org.freedesktop.secrets", dbus.bus.NAME_FLAG_DO_NOT_QUEUE) != dbus.bus.REQUEST_NAME_REPLY_PRIMARY_OWNER:
    sys.exit("org.freedesktop.secrets is taken")
print("ready", flush=True)
while True:
    time.sleep(3600)
