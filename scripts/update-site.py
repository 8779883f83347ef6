#!/usr/bin/env python3
"""A minimal update site: serves a folder of the publisher's archives as Pellaro asks for them.

    scripts/update-site.py FOLDER HOST:PORT      (PORT 0: any free port)

Pellaro asks each channel's index at one address, tables and programs told apart by the query
(".../atu2/?id=1&tp=0&lc=0&dt=..." tables, "tp=1" programs). The site answers it with the file
tabelas.txt or programas.txt of the channel's download folder, one "name=version" a line (an
empty answer when the file is missing: the site offers nothing). Every other address is a file
of FOLDER: an archive under its site name. Nothing else is served: no folder listings, nothing
outside FOLDER. Each request is printed with its answer's status.
"""

import http.server
import os
import sys
import urllib.parse

INDEX_FILES = {"0": "tabelas.txt", "1": "programas.txt"}

# Download folder of each update channel (INTERNET Local); other channels download from the root.
DOWNLOAD_PATHS = {"0": "atu2/", "1": "atu2/desenv/", "90": "atu3/", "91": "atu3/desenv/"}


def index_path(channel):
    # Channels are compared with "10" as texts: "5" asks under atu3/.
    return "atu2/" if channel < "10" else "atu3/"


class Site(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query)
        kind = query.get("tp", [None])[0]
        if kind is not None:
            self.answer_index(url.path, kind, query.get("lc", ["0"])[0])
        else:
            super().do_GET()

    def answer_index(self, path, kind, channel):
        name = INDEX_FILES.get(kind)
        if name is None or path != "/" + index_path(channel):
            self.send_error(404)
            return
        index = os.path.join(self.directory, DOWNLOAD_PATHS.get(channel, ""), name)
        try:
            with open(index, "rb") as file:
                body = file.read()
        except FileNotFoundError:
            self.log_message("%s não existe: índice vazio", index)
            body = b""
        self.send_response(200)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def list_directory(self, path):
        self.send_error(404)
        return None


def main():
    if len(sys.argv) != 3 or ":" not in sys.argv[2]:
        sys.exit("uso: update-site.py PASTA HOST:PORTA")
    folder = os.path.abspath(sys.argv[1])
    if not os.path.isdir(folder):
        sys.exit(f"a pasta {folder} não existe")
    host, port = sys.argv[2].rsplit(":", 1)

    def handler(*args, **kwargs):
        return Site(*args, directory=folder, **kwargs)

    server = http.server.ThreadingHTTPServer((host, int(port)), handler)
    print(f"Site de atualização em {host}:{server.server_address[1]}, servindo {folder}",
          flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
