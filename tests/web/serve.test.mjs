// The static server answers only with files inside its folder, and survives malformed addresses,
// since `make web-serve` puts it on the machine's network addresses.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { serve } from './serve.mjs';

// Sends the request line as written: fetch and URL would tidy the dot segments away first.
function get(port, target) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1', () =>
      socket.write(`GET ${target} HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n`));
    let reply = '';
    socket.on('data', (d) => { reply += d; });
    socket.on('end', () => resolve(Number(reply.split(' ')[1])));
    socket.on('error', reject);
  });
}

test('serves its folder and nothing beside it', async () => {
  const top = fs.mkdtempSync(path.join(os.tmpdir(), 'hf-serve-'));
  fs.mkdirSync(path.join(top, 'build-web'));
  fs.mkdirSync(path.join(top, 'build-web-old'));
  fs.writeFileSync(path.join(top, 'build-web', 'index.html'), 'game');
  fs.writeFileSync(path.join(top, 'build-web-old', 'secret.txt'), 'secret');
  fs.writeFileSync(path.join(top, 'outside.txt'), 'outside');
  const server = await serve(path.join(top, 'build-web'));
  const { port } = server.address();
  try {
    const cases = [
      ['/', 200],
      ['/index.html', 200],
      ['/missing.js', 404],
      // Dot segments are folded by the address parser; encoded slashes are not.
      ['/../outside.txt', 404],
      ['/%2F..%2Foutside.txt', 403],
      ['/%2F..%2Fbuild-web-old%2Fsecret.txt', 403],
      ['/%E0%A4%A', 400],
    ];
    for (const [target, status] of cases)
      assert.equal(await get(port, target), status, target);
    assert.equal(await get(port, '/index.html'), 200, 'still serving after the bad requests');
  } finally {
    server.close();
    fs.rmSync(top, { recursive: true, force: true });
  }
});
