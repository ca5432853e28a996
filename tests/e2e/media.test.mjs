// The loopback media server, through the page and from outside it.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync, statSync } from 'node:fs';
import { request } from 'node:http';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { startApp, STATE_DEADLINE_MS } from './harness.mjs';

let app;
let clip;
let mediaBase;

/** A 20 MB H.264 clip of 10 s at 720p, its index at the end so that playing it needs ranges. */
function makeClip(folder) {
  const path = join(folder, 'clip ü #1.mp4');
  execFileSync(
    'ffmpeg',
    [
      '-v',
      'error',
      '-y',
      '-f',
      'lavfi',
      '-i',
      'testsrc2=size=1280x720:rate=30',
      '-t',
      '10',
      '-c:v',
      'libx264',
      '-preset',
      'ultrafast',
      '-b:v',
      '16M',
      '-minrate',
      '16M',
      '-maxrate',
      '16M',
      '-bufsize',
      '4M',
      '-x264-params',
      'nal-hrd=cbr',
      '-pix_fmt',
      'yuv420p',
      path,
    ],
    { timeout: 60_000 },
  );
  return path;
}

before(async () => {
  app = await startApp();
  clip = makeClip(app.dataHome);
  mediaBase = await app.driver.executeScript('return window.__reelkeepMediaBase');
});
after(async () => {
  await app?.close();
});

test('the page learns a loopback base URL with a 128-bit token', () => {
  assert.match(mediaBase, /^http:\/\/127\.0\.0\.1:\d+\/[0-9a-f]{32}\/$/);
});

test('a 20 MB H.264 file plays, seeks to its last seconds and draws a readable frame', async () => {
  assert.ok(statSync(clip).size > 19_000_000);
  const result = await app.inPage(
    `async (path, deadlineMs) => {
      const video = document.createElement('video');
      video.crossOrigin = 'anonymous';
      video.muted = true;
      document.body.appendChild(video);
      const next = (event) => new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error('no ' + event + ' within ' + deadlineMs + ' ms')), deadlineMs);
        video.addEventListener(event, () => { clearTimeout(timer); resolve(); }, { once: true });
        video.addEventListener('error', () => reject(new Error('media error ' + video.error?.code)), { once: true });
      });
      const loaded = next('loadeddata');
      video.src = window.reelkeepTest.mediaUrl(path);
      await loaded;
      await video.play();
      await next('timeupdate');
      video.pause();
      const seeked = next('seeked');
      video.currentTime = video.duration - 1.5;
      await seeked;
      const canvas = document.createElement('canvas');
      canvas.width = 160;
      canvas.height = 90;
      const context = canvas.getContext('2d');
      const drawnColours = () => {
        context.drawImage(video, 0, 0, 160, 90);
        const pixels = context.getImageData(0, 0, 160, 90).data; // throws on a tainted canvas
        const colours = new Set();
        for (let i = 0; i < pixels.length; i += 4) colours.add((pixels[i] >> 4) << 8 | (pixels[i + 1] >> 4) << 4 | pixels[i + 2] >> 4);
        return colours.size;
      };
      // The seeked frame reaches the element a moment after 'seeked'.
      let colours = drawnColours();
      for (const until = performance.now() + deadlineMs; colours <= 20 && performance.now() < until; ) {
        await new Promise((resolve) => setTimeout(resolve, 100));
        colours = drawnColours();
      }
      video.remove();
      return { duration: video.duration, time: video.currentTime, colours };
    }`,
    clip,
    STATE_DEADLINE_MS,
  );
  assert.ok(Math.abs(result.duration - 10) < 0.2, `duration ${result.duration}`);
  assert.ok(result.time > 8, `position ${result.time}`);
  assert.ok(result.colours > 20, `only ${result.colours} colours drawn`);
});

const encodedClip = () => encodeURIComponent(clip);

test('requests without the token, with another token or another host are refused', async () => {
  const { origin, host } = new URL(mediaBase);
  assert.equal((await fetch(`${origin}/${encodedClip()}`)).status, 403);
  assert.equal((await fetch(`${origin}/${'0'.repeat(32)}/${encodedClip()}`)).status, 403);
  const status = await new Promise((resolve, reject) => {
    const url = new URL(mediaBase + encodedClip());
    const asked = request(
      { host: url.hostname, port: url.port, path: url.pathname, headers: { Host: `localhost:${url.port}` } },
      (response) => resolve(response.statusCode),
    );
    asked.on('error', reject);
    asked.end();
  });
  assert.equal(status, 403, `with Host other than ${host}`);
});

test('a range answers exactly its bytes, a plain request the whole file, a range past the end 416', async () => {
  const file = readFileSync(clip);
  const url = mediaBase + encodedClip();

  const partial = await fetch(url, { headers: { Range: 'bytes=0-1' } });
  assert.equal(partial.status, 206);
  assert.equal(partial.headers.get('content-range'), `bytes 0-1/${file.length}`);
  assert.equal(partial.headers.get('access-control-allow-origin'), '*');
  assert.deepEqual(Buffer.from(await partial.arrayBuffer()), file.subarray(0, 2));

  const whole = await fetch(url);
  assert.equal(whole.status, 200);
  assert.equal(whole.headers.get('content-type'), 'video/mp4');
  assert.ok(Buffer.from(await whole.arrayBuffer()).equals(file), 'the whole file, not a capped part');

  const past = await fetch(url, { headers: { Range: `bytes=${file.length}-` } });
  assert.equal(past.status, 416);
  assert.equal(past.headers.get('content-range'), `bytes */${file.length}`);
});
