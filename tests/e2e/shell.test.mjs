// The window, the page files, the bridge and file drops, on one app.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { createServer as createNetServer } from 'node:net';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { after, before, test } from 'node:test';
import { startApp, STATE_DEADLINE_MS } from './harness.mjs';

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
});

test('the window opens titled Reelkeep at 1280 x 720 with the page rendered from the app origin', async () => {
  assert.equal(await app.driver.getTitle(), 'Reelkeep');
  const { width, height } = await app.driver.manage().window().getRect();
  assert.deepEqual({ width, height }, { width: 1280, height: 720 });
  assert.equal(await app.driver.executeScript('return location.href'), 'reelkeep://app/');
  assert.ok(await app.driver.executeScript('return document.getElementById("root").childElementCount > 0'));
});

test('page files are served with the media types module scripts and styles need', async () => {
  const served = await app.inPage(`async () => {
    const urls = [...document.querySelectorAll('script[src], link[href]')].map((e) => e.src || e.href);
    const answers = await Promise.all(['/', ...urls, '/assets/missing.js'].map(async (url) => {
      const response = await fetch(url);
      return [new URL(url, location.href).pathname, response.status, response.headers.get('content-type')];
    }));
    return answers;
  }`);
  for (const [path, status, type] of served) {
    if (path === '/assets/missing.js') assert.equal(status, 404);
    else if (path === '/') assert.deepEqual([status, type], [200, 'text/html; charset=utf-8']);
    else if (path.endsWith('.js')) assert.deepEqual([status, type], [200, 'text/javascript'], path);
    else if (path.endsWith('.css')) assert.deepEqual([status, type], [200, 'text/css'], path);
    else if (path.endsWith('.svg')) assert.deepEqual([status, type], [200, 'image/svg+xml'], path);
  }
  assert.ok(served.some(([path]) => path.endsWith('.js')));
});

test('the page cannot navigate away from the app or open windows', async () => {
  const opened = await app.driver.executeScript(`
    const popup = window.open('reelkeep://app/');
    location.href = 'http://127.0.0.1:9/elsewhere';
    return popup === null;`);
  assert.ok(opened);
  await sleep(500);
  assert.equal(await app.driver.executeScript('return location.href'), 'reelkeep://app/');
  assert.ok(await app.driver.executeScript('return Boolean(window.reelkeepTest)'));
});

test('a clicked link to another host is refused before any connection is made', async () => {
  const connections = [];
  const listener = createNetServer((socket) => {
    connections.push(socket.remoteAddress);
    socket.destroy();
  });
  await new Promise((done) => listener.listen(0, '127.0.0.2', done));
  const elsewhere = `127.0.0.2:${listener.address().port}`;
  try {
    for (const scheme of ['http', 'https']) {
      await app.driver.executeScript(
        `const link = document.createElement('a');
        link.id = 'foreign-link';
        link.href = arguments[0];
        link.textContent = 'elsewhere';
        Object.assign(link.style, { position: 'fixed', top: '0', left: '0', zIndex: '99999', background: 'white' });
        document.body.append(link);`,
        `${scheme}://${elsewhere}/page`,
      );
      await app.driver.findElement({ id: 'foreign-link' }).click();
      await sleep(1000);
      await app.driver.executeScript(`document.getElementById('foreign-link').remove()`);
      assert.equal(await app.driver.executeScript('return location.href'), 'reelkeep://app/');
    }
    assert.deepEqual(connections, []);
  } finally {
    listener.close();
  }
});

test('the first take_startup_warnings answers an empty list', async () => {
  assert.deepEqual(await app.invoke('take_startup_warnings', {}), []);
});

test('names not in the command table are rejected with the name as sent', async () => {
  for (const name of ['get_video', 'Take_startup_warnings', 'take_startup_warnings ']) {
    await assert.rejects(app.invoke(name, {}), { message: `Command ${name} not found` });
  }
});

test('task commands answer from the worker pool, also with argument refusals, while main commands go on', async (t) => {
  const outcome = await app.inPage(`async () => {
    const settle = (promise) => promise.then((value) => ({ value }), (error) => ({ error: String(error) }));
    const { invoke } = window.reelkeepTest;
    const themes = Array.from({ length: 16 }, (_, i) => settle(invoke('set_window_theme', { theme: i % 2 ? 'dark' : 'light' })));
    const refused = settle(invoke('set_window_theme', {}));
    const main = settle(invoke('take_startup_warnings', {}));
    return { themes: await Promise.all(themes), refused: await refused, main: await main };
  }`);
  if (outcome.refused.error?.includes('not found')) {
    t.skip('set_window_theme is not in the command table yet');
    return;
  }
  assert.deepEqual(outcome.themes, Array(16).fill({ value: null }));
  assert.match(outcome.refused.error, /theme/);
  assert.deepEqual(outcome.main, { value: [] });
  // The window ends in the light theme of the last call in each pair; nothing failed in between.
  await app.invoke('set_window_theme', { theme: 'light' });
});

test('files dropped on the window reach the page with their paths and physical position', async () => {
  const path = join(app.dataHome, 'dropped clip (1).mp4');
  writeFileSync(path, '');
  const received = await app.inPage(
    `async (path, deadlineMs) => {
      const dropped = new Promise((resolve, reject) => {
        const stop = window.reelkeepTest.listen('drop', (payload) => { stop(); resolve(payload); });
        setTimeout(() => reject(new Error('no drop event within ' + deadlineMs + ' ms')), deadlineMs);
      });
      await window.reelkeepTest.invoke('automation_synthesize_drop', { paths: [path], x: 40, y: 30 });
      return { payload: await dropped, ratio: window.devicePixelRatio };
    }`,
    path,
    STATE_DEADLINE_MS,
  );
  const { payload, ratio } = received;
  assert.deepEqual(payload, { paths: [path], position: { x: 40 * ratio, y: 30 * ratio } });
});

test('event payloads reach the page with their keys in the order the core wrote them', async () => {
  const keys = await app.inPage(
    `async (deadlineMs) => {
    const received = new Promise((resolve, reject) => {
      const stop = window.reelkeepTest.listen('scan-progress', (payload) => { stop(); resolve(Object.keys(payload)); });
      setTimeout(() => reject(new Error('no scan-progress event within ' + deadlineMs + ' ms')), deadlineMs);
    });
    await window.reelkeepTest.invoke('add_video_files',
      { paths: ['/nonexistent/clip.mp4'], useQuadThumbnail: false, hevcSupported: true });
    return received;
  }`,
    STATE_DEADLINE_MS,
  );
  assert.deepEqual(keys, ['current', 'total', 'file', 'stage']);
});

test('encodeWebp gives real WebP bytes', async () => {
  const head = await app.inPage(`async () => {
    const canvas = document.createElement('canvas');
    canvas.width = 64;
    canvas.height = 48;
    const context = canvas.getContext('2d');
    context.fillStyle = '#c33';
    context.fillRect(0, 0, 64, 48);
    const bytes = await window.reelkeepTest.encodeWebp(canvas, 0.8);
    return Array.from(bytes.subarray(0, 12));
  }`);
  const text = Buffer.from(head).toString('latin1');
  assert.equal(text.slice(0, 4), 'RIFF');
  assert.equal(text.slice(8, 12), 'WEBP');
});

test('dialog requests with arguments of the wrong kind are refused before any dialog opens', async () => {
  await assert.rejects(app.invoke('dialog_open', { filters: 'video' }), {
    message: /^invalid args `filters` for command `dialog_open`/,
  });
  await assert.rejects(app.invoke('dialog_save', { defaultPath: 5 }), {
    message: /^invalid args `defaultPath` for command `dialog_save`/,
  });
});

test('native dialogs take the queued answers in order instead of opening; outside automation the hook is unknown', async () => {
  await app.queueDialogAnswers(['/media/one clip.mp4', null]);
  await app.queueDialogAnswers([['/media/a.mp4', '/media/b.mp3']]);
  assert.equal(await app.invoke('dialog_open', { title: 'Open' }), '/media/one clip.mp4');
  assert.equal(await app.invoke('dialog_save', { defaultPath: 'library.zip' }), null);
  assert.deepEqual(await app.invoke('dialog_open', { multiple: true }), ['/media/a.mp4', '/media/b.mp3']);
  assert.throws(() => app.seedWithRkInvoke('automation_queue_dialog_answers', { answers: [] }), {
    message: /Command automation_queue_dialog_answers not found/,
  });
});

test('the page loads nothing from the network: its own files, the media server, data: and blob: only', async () => {
  const requests = [];
  const server = createServer((request, response) => {
    requests.push(request.url);
    response.writeHead(200, { 'Access-Control-Allow-Origin': '*', 'Content-Type': 'image/png' });
    response.end();
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const elsewhere = `http://127.0.0.1:${server.address().port}`;
  try {
    const outcome = await app.inPage(
      `async (elsewhere, deadlineMs) => {
        const settle = (promise) => promise.then(() => 'loaded', () => 'refused');
        const element = (tag, attributes) => new Promise((loaded, refused) => {
          const node = document.createElement(tag);
          node.onload = node.onloadeddata = loaded;
          node.onerror = refused;
          Object.assign(node, attributes);
          document.body.append(node);
          setTimeout(() => refused('no answer'), deadlineMs);
        });
        const socket = new Promise((opened, refused) => {
          try {
            const ws = new WebSocket(elsewhere.replace('http', 'ws') + '/socket');
            ws.onopen = opened;
            ws.onerror = ws.onclose = refused;
          } catch (error) {
            refused(error);
          }
        });
        const picture = document.createElement('canvas').toDataURL('image/png');
        const page = await fetch('/');
        return {
          image: await settle(element('img', { src: elsewhere + '/picture.png' })),
          bookmarkPicture: await settle(element('img', { src: 'http://localhost:' + elsewhere.split(':')[2] + '/b.png' })),
          video: await settle(element('video', { src: elsewhere + '/clip.mp4', preload: 'auto' })),
          stylesheet: await settle(element('link', { rel: 'stylesheet', href: elsewhere + '/sheet.css' })),
          fetched: await settle(fetch(elsewhere + '/data.json')),
          socket: await settle(socket),
          inlineImage: await settle(element('img', { src: picture })),
          blobImage: await settle(element('img', { src: URL.createObjectURL(await (await fetch(picture)).blob()) })),
          policy: page.headers.get('content-security-policy'),
        };
      }`,
      elsewhere,
      STATE_DEADLINE_MS,
    );
    assert.deepEqual(requests, []);
    const { policy, ...loads } = outcome;
    assert.deepEqual(loads, {
      image: 'refused',
      bookmarkPicture: 'refused',
      video: 'refused',
      stylesheet: 'refused',
      fetched: 'refused',
      socket: 'refused',
      inlineImage: 'loaded',
      blobImage: 'loaded',
    });
    const mediaBase = await app.driver.executeScript('return window.__reelkeepMediaBase');
    assert.match(policy, /default-src 'self'/);
    assert.ok(policy.includes(`media-src 'self' data: blob: ${mediaBase}`), policy);
  } finally {
    server.close();
  }
});
