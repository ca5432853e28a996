// The core stores page-made images (thumbnails, card images, bookmark pictures) as WebP. This web
// view's canvas answers a WebP request with PNG, so the bytes are checked and, when they are not
// WebP, the image is encoded by a WebAssembly encoder that ships with the page (no network).

export type WebpSource = HTMLCanvasElement | OffscreenCanvas | ImageBitmap | ImageData;

export type Canvas = HTMLCanvasElement | OffscreenCanvas;

/** Whether the canvas has produced real WebP; undefined until it has been tried once. */
let canvasMakesWebp: boolean | undefined;

/** Encodes the image as WebP bytes at a quality from 0 to 1. */
export async function encodeWebp(source: WebpSource, quality: number): Promise<Uint8Array> {
  const q = Math.min(1, Math.max(0, quality));
  if (canvasMakesWebp !== false) {
    const fromCanvas = await canvasEncoding(canvasOf(source), q);
    canvasMakesWebp = fromCanvas !== undefined && isWebp(fromCanvas);
    if (canvasMakesWebp) return fromCanvas as Uint8Array;
  }
  return encodeWithWasm(pixelsOf(source), q);
}

/** RIFF container whose form type is WEBP. */
export function isWebp(bytes: Uint8Array): boolean {
  const ascii = (from: number, to: number) => String.fromCharCode(...bytes.subarray(from, to));
  return bytes.length >= 12 && ascii(0, 4) === 'RIFF' && ascii(8, 12) === 'WEBP';
}

export function bytesToBase64(bytes: Uint8Array): string {
  const chunk = 0x8000; // keeps fromCharCode's argument list within engine limits
  let binary = '';
  for (let at = 0; at < bytes.length; at += chunk) {
    binary += String.fromCharCode.apply(null, bytes.subarray(at, at + chunk) as unknown as number[]);
  }
  return btoa(binary);
}

export function webpDataUrl(bytes: Uint8Array): string {
  return `data:image/webp;base64,${bytesToBase64(bytes)}`;
}

async function canvasEncoding(canvas: Canvas | undefined, quality: number) {
  if (!canvas) return undefined;
  const blob =
    'convertToBlob' in canvas
      ? await canvas.convertToBlob({ type: 'image/webp', quality })
      : await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/webp', quality));
  return blob ? new Uint8Array(await blob.arrayBuffer()) : undefined;
}

async function encodeWithWasm(pixels: ImageData, quality: number): Promise<Uint8Array> {
  // Loaded on first use so that the encoder stays out of the start-up bundle.
  const { default: encode } = await import('@jsquash/webp/encode');
  return new Uint8Array(await encode(pixels, { quality: Math.round(quality * 100) }));
}

function isCanvas(source: WebpSource): source is Canvas {
  return 'getContext' in source;
}

function isImageData(source: WebpSource): source is ImageData {
  return 'data' in source;
}

/** A canvas holding the image, made only where the platform offers canvases. */
function canvasOf(source: WebpSource): Canvas | undefined {
  if (isCanvas(source)) return source;
  if (typeof document === 'undefined' && typeof OffscreenCanvas === 'undefined') return undefined;
  const canvas = newCanvas(source.width, source.height);
  const context = canvas.getContext('2d') as CanvasRenderingContext2D | null;
  if (!context) return undefined;
  if (isImageData(source)) context.putImageData(source, 0, 0);
  else context.drawImage(source, 0, 0);
  return canvas;
}

function pixelsOf(source: WebpSource): ImageData {
  if (isImageData(source)) return source;
  const canvas = isCanvas(source) ? source : canvasOf(source);
  const context = canvas?.getContext('2d') as CanvasRenderingContext2D | null | undefined;
  if (!canvas || !context) throw new Error('Cannot read the pixels of the image to encode');
  return context.getImageData(0, 0, canvas.width, canvas.height);
}

/** A canvas of the given size: an offscreen one where the platform has them. */
export function newCanvas(width: number, height: number): Canvas {
  if (typeof OffscreenCanvas !== 'undefined') return new OffscreenCanvas(width, height);
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  return canvas;
}
