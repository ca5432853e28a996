import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { init } from '@jsquash/webp/encode';
import { simd } from 'wasm-feature-detect';

type WebpModule = typeof import('./webp');

// In the page the encoder fetches its .wasm from the app origin; here it is handed the compiled module.
beforeAll(async () => {
  const require = createRequire(import.meta.url);
  const file = (await simd()) ? 'webp_enc_simd.wasm' : 'webp_enc.wasm';
  const wasm = readFileSync(require.resolve(`@jsquash/webp/codec/enc/${file}`));
  await init(await WebAssembly.compile(wasm));
});

let webp: WebpModule;
beforeEach(async () => {
  // Fresh module state: the canvas verdict is remembered per run.
  vi.resetModules();
  webp = await import('./webp');
});

const ascii = (text: string) => Uint8Array.from(text, (c) => c.charCodeAt(0));
const fakeWebp = ascii('RIFF\x04\x00\x00\x00WEBPVP8 ');
const fakePng = ascii('\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR');

function redSquare(size = 8) {
  const data = new Uint8ClampedArray(size * size * 4);
  for (let at = 0; at < data.length; at += 4) data.set([255, 0, 0, 255], at);
  return { data, width: size, height: size, colorSpace: 'srgb' } as ImageData;
}

/** A canvas whose toBlob answers with the given bytes, as this web view's does with PNG. */
function fakeCanvas(answer: Uint8Array) {
  const pixels = redSquare();
  const toBlob = vi.fn((done: (blob: Blob) => void) => done(new Blob([answer.slice()])));
  return {
    width: pixels.width,
    height: pixels.height,
    toBlob,
    getContext: () => ({ getImageData: () => pixels }),
  } as unknown as HTMLCanvasElement & { toBlob: typeof toBlob };
}

describe('encodeWebp', () => {
  it('keeps the canvas bytes when they really are WebP', async () => {
    const canvas = fakeCanvas(fakeWebp);
    await expect(webp.encodeWebp(canvas, 0.7)).resolves.toEqual(fakeWebp);
  });

  it('encodes with the WebAssembly encoder when the canvas gives PNG, and stops asking the canvas', async () => {
    const canvas = fakeCanvas(fakePng);
    const first = await webp.encodeWebp(canvas, 0.7);
    const second = await webp.encodeWebp(canvas, 0.7);
    expect(webp.isWebp(first)).toBe(true);
    expect(webp.isWebp(second)).toBe(true);
    expect(canvas.toBlob).toHaveBeenCalledTimes(1);
  });

  it('encodes plain pixels where there is no canvas at all', async () => {
    const bytes = await webp.encodeWebp(redSquare(16), 0.85);
    expect(webp.isWebp(bytes)).toBe(true);
  });
});

describe('WebP bytes as text', () => {
  it.each([
    [fakeWebp, true],
    [fakePng, false],
    [ascii('RIFF\x04\x00\x00\x00WAVE'), false],
    [ascii('RIFF'), false],
  ])('recognises WebP by its RIFF/WEBP header (%#)', (bytes, expected) => {
    expect(webp.isWebp(bytes)).toBe(expected);
  });

  it('gives base64 and a data URL that decode to the same bytes, also past one chunk', () => {
    const bytes = Uint8Array.from({ length: 70_000 }, (_, i) => (i * 31) % 256);
    const decoded = Buffer.from(webp.bytesToBase64(bytes), 'base64');
    expect(decoded.equals(bytes)).toBe(true);
    expect(webp.webpDataUrl(fakeWebp)).toBe(`data:image/webp;base64,${Buffer.from(fakeWebp).toString('base64')}`);
  });
});
