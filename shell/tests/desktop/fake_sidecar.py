#!/usr/bin/python3
"""Stands in for the backend service in the shell's tests.

FAKE_SIDECAR_MODE selects the behaviour: "ok" answers GET /api/health with 200 and
starts a grandchild, "exit" ends at once, "hang" accepts connections and never answers.
The command line is written to args.txt in the working folder.
"""
import ctypes
import http.server
import os
import signal
import socket
import subprocess
import sys
import time

mode = os.environ.get("FAKE_SIDECAR_MODE", "ok")
with open("args.txt", "w") as f:
    f.write("\n".join([os.getcwd()] + sys.argv[1:]) + "\n")
port = int(sys.argv[sys.argv.index("--port") + 1])

if mode == "exit":
    sys.exit(3)

if mode == "hang":
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("127.0.0.1", port))
    s.listen(16)
    while True:
        time.sleep(60)

# A descendant that must not outlive the service's tree; like a well-behaved service,
# the fake ties it to its own life (PR_SET_PDEATHSIG).
libc = ctypes.CDLL(None, use_errno=True)
child = subprocess.Popen(["sleep", "600"], preexec_fn=lambda: libc.prctl(1, signal.SIGTERM))
with open("grandchild.pid", "w") as f:
    f.write(f"{child.pid}\n")


class Health(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200 if self.path == "/api/health" else 404)
        self.send_header("Content-Type", "application/json")
        self.send_header("Access-Control-Allow-Origin", "app://localhost")
        self.end_headers()
        self.wfile.write(b'{"status":"ok"}')

    def log_message(self, *args):
        pass


http.server.HTTPServer.allow_reuse_address = True
http.server.HTTPServer(("127.0.0.1", port), Health).serve_forever()
