// A static server for the web build's folder: `node serve.mjs DIR [PORT] [HOST]`. Prints the
// address it serves on. Used by `make web-serve` and by the browser tests.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import os from 'node:os';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png',
  '.json': 'application/json', '.webmanifest': 'application/manifest+json',
};

export function serve(dir, port = 0, host = '127.0.0.1') {
  const root = path.resolve(dir);
  const server = http.createServer((req, res) => {
    let file;
    try {
      file = path.join(root, decodeURIComponent(new URL(req.url, 'http://x').pathname));
    } catch {
      res.writeHead(400).end();  // a malformed address must not take the server down
      return;
    }
    // Only what lies inside the folder: a sibling that shares its name's start
    // (build-web-old beside build-web) is outside it too.
    if (file !== root && !file.startsWith(root + path.sep)) { res.writeHead(403).end(); return; }
    if (file.endsWith(path.sep)) file = path.join(file, 'index.html');
    fs.readFile(file, (err, data) => {
      if (err) { res.writeHead(404).end('not found'); return; }
      res.writeHead(200, {
        'Content-Type': types[path.extname(file)] || 'application/octet-stream',
        // The service worker decides what is cached; the browser's own cache stays out of it.
        'Cache-Control': 'no-cache',
      });
      res.end(data);
    });
  });
  return new Promise((resolve) => server.listen(port, host, () => resolve(server)));
}

// The machine's own addresses other devices on the network can reach.
export function lanAddresses() {
  const out = [];
  for (const list of Object.values(os.networkInterfaces()))
    for (const a of list || []) if (a.family === 'IPv4' && !a.internal) out.push(a.address);
  return out;
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [dir, port = '8080', host = '0.0.0.0'] = process.argv.slice(2);
  const server = await serve(dir, Number(port), host);
  const p = server.address().port;
  console.log(`Serving ${path.resolve(dir)}`);
  console.log(`  on this machine: http://localhost:${p}/`);
  for (const a of host === '0.0.0.0' ? lanAddresses() : [host])
    console.log(`  from a phone on the same network: http://${a}:${p}/`);
}
