// Serves the web build (build/web/dist) on 127.0.0.1, gzip-compressed as a
// real host would, so the sizes and load times measured here are a player's.
//
//   node web/serve.mjs [DIR] [PORT]     (PORT 0: any free port)
//
// Imported by the browser test, which starts it on a port of its own.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { gzipSync } from 'node:zlib';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.json': 'application/json',
};

// Starts the server; resolves to { server, url, sent } where sent() is the
// compressed bytes served so far.
export function serve(dir, port = 0) {
  const root = resolve(dir);
  const cache = new Map();  // path -> { body, gz, mtime }
  let bytesSent = 0;
  const server = createServer(async (req, res) => {
    try {
      const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
      // Only files inside the served folder: "..", or an absolute path, never escapes it.
      const file = normalize(join(root, path === '/' ? 'index.html' : path));
      if (file !== root && !file.startsWith(root + sep)) {
        res.writeHead(403).end();
        return;
      }
      const info = await stat(file).catch(() => null);
      if (!info || !info.isFile()) {
        res.writeHead(404, { 'content-type': 'text/plain' }).end('not found\n');
        return;
      }
      let entry = cache.get(file);
      if (!entry || entry.mtime !== info.mtimeMs) {
        const body = await readFile(file);
        entry = { body, gz: gzipSync(body, { level: 9 }), mtime: info.mtimeMs };
        cache.set(file, entry);
      }
      const gzip = /\bgzip\b/.test(req.headers['accept-encoding'] || '');
      const out = gzip ? entry.gz : entry.body;
      const headers = {
        'content-type': TYPES[extname(file)] || 'application/octet-stream',
        'content-length': out.length,
        'cache-control': 'no-cache',
      };
      if (gzip) headers['content-encoding'] = 'gzip';
      res.writeHead(200, headers);
      bytesSent += out.length;
      res.end(req.method === 'HEAD' ? undefined : out);
    } catch (err) {
      res.writeHead(500, { 'content-type': 'text/plain' }).end(String(err) + '\n');
    }
  });
  return new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () => {
      const { port: p } = server.address();
      ok({ server, url: `http://127.0.0.1:${p}/`, sent: () => bytesSent });
    });
  });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const dir = process.argv[2] || 'build/web/dist';
  const port = Number(process.argv[3] || 8080);
  const { url } = await serve(dir, port);
  console.log(`crowdig: serving ${dir} at ${url} (Ctrl+C stops)`);
}
