#!/usr/bin/env python3
"""Serves the example workspace page on localhost:3000, the way a development server would.

/            examples/workspace/
/page-api.mjs  shell/js/page-api.mjs (the page-side API module)
/start.json  {"folder": <the folder scripts/run was started in>}
"""
import argparse
import functools
import http.server
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent


class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, start_folder, **kwargs):
        self.start_folder = start_folder
        super().__init__(*args, directory=str(ROOT / "examples" / "workspace"), **kwargs)

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def do_GET(self):
        path = self.path.split("?", 1)[0]
        if path == "/start.json":
            return self.send_bytes(json.dumps({"folder": self.start_folder}).encode(), "application/json")
        if path == "/page-api.mjs":
            return self.send_bytes((ROOT / "shell" / "js" / "page-api.mjs").read_bytes(), "text/javascript")
        return super().do_GET()

    def send_bytes(self, body, content_type):
        self.send_response(200)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--folder", default=str(pathlib.Path.cwd()))
    parser.add_argument("--port", type=int, default=3000)
    args = parser.parse_args()
    handler = functools.partial(Handler, start_folder=args.folder)
    # Loopback only: the page and its files are for this machine.
    with http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler) as server:
        server.serve_forever()


if __name__ == "__main__":
    main()
