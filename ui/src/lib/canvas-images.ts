// Pictures the page draws itself: frames and images fitted into a thumbnail or card image, and the
// placeholder of files that only the external player plays. Every image leaves as WebP base64 text.

import { imageDataRGBA } from 'stackblur-canvas';
import { mediaUrl } from './media-url';
import { bytesToBase64, encodeWebp, newCanvas, type Canvas } from './webp';
import { codecDisplayName } from './codec-names';

export type Context2D = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;
export type Drawable = CanvasImageSource;

export interface Cell {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** Where a picture lands in a thumbnail or card image, and the quality of its WebP. */
export interface ConversionSize {
  width: number;
  height: number;
  quality: number;
}

/** Card images of tags and folders. */
export const customImageSize: ConversionSize = { width: 640, height: 360, quality: 0.75 };

/**
 * The picture scaled to cover the cell (cropped) and to fit inside it (whole), each centred on it.
 * A 1920x1080 frame in a 480x272 cell covers it at 272/1080 and fits as 480x270, one pixel from the top.
 */
export function coverAndContain(sourceWidth: number, sourceHeight: number, cell: Cell) {
  const placed = (scale: number): Cell => {
    const width = sourceWidth * scale;
    const height = sourceHeight * scale;
    return {
      x: cell.x + (cell.width - width) / 2,
      y: cell.y + (cell.height - height) / 2,
      width,
      height,
    };
  };
  const byWidth = cell.width / sourceWidth;
  const byHeight = cell.height / sourceHeight;
  return { cover: placed(Math.max(byWidth, byHeight)), contain: placed(Math.min(byWidth, byHeight)) };
}

/**
 * Fills the cell with a blurred, cropped copy of the picture and draws the whole picture sharp in
 * its middle. The canvas's own blur filter does nothing in this web view, so the blur is a stack blur
 * of the cell's pixels.
 */
export function drawBlurredCover(
  context: Context2D,
  source: Drawable,
  sourceWidth: number,
  sourceHeight: number,
  cell: Cell,
  blur = 18,
): void {
  if (sourceWidth === 0 || sourceHeight === 0 || cell.width === 0 || cell.height === 0) return;
  const { cover, contain } = coverAndContain(sourceWidth, sourceHeight, cell);
  context.save();
  context.beginPath();
  context.rect(cell.x, cell.y, cell.width, cell.height);
  context.clip();
  context.drawImage(blurredCopy(source, cover, cell, blur), cell.x, cell.y);
  context.drawImage(source, contain.x, contain.y, contain.width, contain.height);
  context.restore();
}

/** The covering copy drawn into a canvas of the cell's size and blurred there. */
function blurredCopy(source: Drawable, cover: Cell, cell: Cell, blur: number): Canvas {
  const width = Math.max(1, Math.round(cell.width));
  const height = Math.max(1, Math.round(cell.height));
  const canvas = newCanvas(width, height);
  const context = canvas.getContext('2d') as Context2D | null;
  if (!context) throw new Error('Canvas context failed');
  context.drawImage(source, cover.x - cell.x, cover.y - cell.y, cover.width, cover.height);
  if (blur > 0) {
    const pixels = context.getImageData(0, 0, width, height);
    context.putImageData(imageDataRGBA(pixels, 0, 0, width, height, Math.round(blur)), 0, 0);
  }
  return canvas;
}

/** Exports a canvas as WebP base64; no bytes fail with the given message. */
export async function canvasToWebpBase64(canvas: Canvas, quality: number, emptyMessage: string): Promise<string> {
  const base64 = bytesToBase64(await encodeWebp(canvas, quality));
  if (base64 === '') throw new Error(emptyMessage);
  return base64;
}

/** The picture filled to the edges of the requested size, on black, as WebP base64. */
export async function imageToWebp(
  image: Drawable,
  width: number,
  height: number,
  size: ConversionSize,
): Promise<string> {
  if (width === 0 || height === 0) throw new Error('Image has zero dimensions');
  const canvas = newCanvas(size.width, size.height);
  const context = canvas.getContext('2d') as Context2D | null;
  if (!context) throw new Error('Failed to acquire 2D canvas context');
  context.fillStyle = '#000000';
  context.fillRect(0, 0, size.width, size.height);
  drawBlurredCover(context, image, width, height, { x: 0, y: 0, width: size.width, height: size.height });
  return canvasToWebpBase64(canvas, size.quality, 'Canvas produced empty WebP output');
}

/** An image file on disk; fetched anew each time, since it may have been replaced on disk. */
export async function imageFileToWebp(path: string, size: ConversionSize): Promise<string> {
  const address = `${mediaUrl(path)}?t=${Date.now()}`;
  const image = new Image();
  image.crossOrigin = 'anonymous';
  await new Promise<void>((resolve, reject) => {
    image.onload = () => resolve();
    image.onerror = () => reject(new Error(`Failed to load image: ${address}`));
    image.src = address;
  });
  return imageToWebp(image, image.naturalWidth, image.naturalHeight, size);
}

/** The first clipboard item that holds an image. */
export async function clipboardImageToWebp(size: ConversionSize): Promise<string> {
  if (!navigator.clipboard || typeof navigator.clipboard.read !== 'function') {
    throw new Error('お使いの環境ではクリップボードからの画像取り込みに対応していません');
  }
  let items: ClipboardItems;
  try {
    items = await navigator.clipboard.read();
  } catch {
    throw new Error('クリップボードを読み込めませんでした (アクセス権限などをご確認ください)');
  }
  for (const item of items) {
    const type = item.types.find((t) => t.startsWith('image/'));
    if (!type) continue;
    const bitmap = await createImageBitmap(await item.getType(type));
    try {
      return await imageToWebp(bitmap, bitmap.width, bitmap.height, size);
    } finally {
      bitmap.close();
    }
  }
  throw new Error('クリップボードに画像が見つかりませんでした');
}

/** The thumbnail of a file that only the external player plays; empty when the page cannot draw. */
export async function makePlaceholderThumbnail(codec: string): Promise<string> {
  try {
    const canvas = newCanvas(640, 360);
    const context = canvas.getContext('2d') as Context2D | null;
    if (!context) return '';
    context.fillStyle = '#2a2a2a';
    context.fillRect(0, 0, 640, 360);
    context.strokeStyle = '#facc15';
    context.lineWidth = 4;
    context.strokeRect(2, 2, 636, 356);
    context.textAlign = 'center';
    context.textBaseline = 'middle';
    context.fillStyle = '#e5e5e5';
    context.font = 'bold 32px sans-serif';
    context.fillText(codec === '' ? '外部プレーヤー専用' : codecDisplayName(codec), 320, 158);
    context.fillStyle = '#a3a3a3';
    context.font = '20px sans-serif';
    context.fillText('外部プレーヤーで再生', 320, 208);
    return bytesToBase64(await encodeWebp(canvas, 0.85));
  } catch (error) {
    console.error('Placeholder thumbnail failed:', error);
    return '';
  }
}
