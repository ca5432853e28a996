// Media files for the tests, made by ffmpeg at test time.
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname } from 'node:path';

const quiet = ['-v', 'error', '-y'];

/** A short H.264 clip with AAC sound, 320x240 unless `size` says otherwise. */
export function makeH264Clip(path, seconds = 3, size = '320x240') {
  mkdirSync(dirname(path), { recursive: true });
  execFileSync(
    'ffmpeg',
    [
      ...quiet,
      '-f',
      'lavfi',
      '-i',
      `testsrc2=size=${size}:rate=25`,
      '-f',
      'lavfi',
      '-i',
      'sine=frequency=440',
      '-t',
      String(seconds),
      '-c:v',
      'libx264',
      '-preset',
      'ultrafast',
      '-pix_fmt',
      'yuv420p',
      '-c:a',
      'aac',
      '-shortest',
      path,
    ],
    { timeout: 300_000 },
  );
  return path;
}

/** A short AV1 clip without sound, 320x240. */
export function makeAv1Clip(path, seconds = 2) {
  mkdirSync(dirname(path), { recursive: true });
  execFileSync(
    'ffmpeg',
    [
      ...quiet,
      '-f',
      'lavfi',
      '-i',
      'testsrc2=size=320x240:rate=25',
      '-t',
      String(seconds),
      '-c:v',
      'libaom-av1',
      '-cpu-used',
      '8',
      '-pix_fmt',
      'yuv420p',
      path,
    ],
    { timeout: 60_000 },
  );
  return path;
}

/** An MPEG-4 Part 2 clip without sound: it plays where H.264 decoders are blocked. */
export function makeMpeg4Clip(path, seconds = 3) {
  mkdirSync(dirname(path), { recursive: true });
  execFileSync(
    'ffmpeg',
    [...quiet, '-f', 'lavfi', '-i', 'testsrc2=size=320x240:rate=25', '-t', String(seconds), '-c:v', 'mpeg4', path],
    { timeout: 60_000 },
  );
  return path;
}

/** An MP4 that holds only AAC sound, though its type is a video one. */
export function makeSoundOnlyMp4(path, seconds = 3) {
  mkdirSync(dirname(path), { recursive: true });
  execFileSync(
    'ffmpeg',
    [...quiet, '-f', 'lavfi', '-i', 'sine=frequency=440', '-t', String(seconds), '-c:a', 'aac', path],
    { timeout: 60_000 },
  );
  return path;
}

/** A WMV 8 clip, which the web view cannot decode. */
export function makeWmv2Clip(path, seconds = 2) {
  mkdirSync(dirname(path), { recursive: true });
  execFileSync(
    'ffmpeg',
    [...quiet, '-f', 'lavfi', '-i', 'testsrc2=size=320x240:rate=25', '-t', String(seconds), '-c:v', 'wmv2', path],
    { timeout: 60_000 },
  );
  return path;
}

/** An MP3 tone, with artist and album tags when given. */
export function makeMp3(path, seconds = 2, { frequency = 330, artist, album } = {}) {
  mkdirSync(dirname(path), { recursive: true });
  const tags = Object.entries({ artist, album }).flatMap(([key, value]) =>
    value ? ['-metadata', `${key}=${value}`] : [],
  );
  execFileSync(
    'ffmpeg',
    [
      ...quiet,
      '-f',
      'lavfi',
      '-i',
      `sine=frequency=${frequency}`,
      '-t',
      String(seconds),
      ...tags,
      '-c:a',
      'libmp3lame',
      path,
    ],
    { timeout: 60_000 },
  );
  return path;
}

/** A VP9 WebM written to a pipe, as a live recording is: its header gives no duration. */
export function makeWebmWithoutDuration(path, seconds = 3) {
  mkdirSync(dirname(path), { recursive: true });
  const bytes = execFileSync(
    'ffmpeg',
    [
      ...quiet,
      '-f',
      'lavfi',
      '-i',
      'testsrc2=size=320x240:rate=25',
      '-t',
      String(seconds),
      '-c:v',
      'libvpx-vp9',
      '-deadline',
      'realtime',
      '-f',
      'webm',
      'pipe:1',
    ],
    { timeout: 60_000, maxBuffer: 64 * 1024 * 1024 },
  );
  writeFileSync(path, bytes);
  return path;
}

/** A small PNG picture, as a user's cover image would be. */
export function makePng(path, size = '96x64') {
  mkdirSync(dirname(path), { recursive: true });
  execFileSync('ffmpeg', [...quiet, '-f', 'lavfi', '-i', `testsrc2=size=${size}`, '-frames:v', '1', path], {
    timeout: 60_000,
  });
  return path;
}

/** Whether the file holds a WebP image (a RIFF container of form WEBP). */
export function isWebpBytes(bytes) {
  return (
    bytes.length > 12 &&
    bytes.subarray(0, 4).toString('latin1') === 'RIFF' &&
    bytes.subarray(8, 12).toString('latin1') === 'WEBP'
  );
}

/** A full-HD H.264 clip without sound: a test pattern whose every part has sharp edges. */
export function makeFullHdClip(path, seconds = 6) {
  mkdirSync(dirname(path), { recursive: true });
  execFileSync(
    'ffmpeg',
    [
      ...quiet,
      '-f',
      'lavfi',
      '-i',
      'testsrc2=size=1920x1080:rate=25',
      '-t',
      String(seconds),
      '-c:v',
      'libx264',
      '-preset',
      'ultrafast',
      '-pix_fmt',
      'yuv420p',
      path,
    ],
    { timeout: 60_000 },
  );
  return path;
}
