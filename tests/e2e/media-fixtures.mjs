// Media files made by ffmpeg at test time: clips with picture and sound, and tagged audio tracks.
import { execFileSync } from 'node:child_process';

/** A clip with a moving test picture and a tone. */
export function makeClip(path, { seconds = 20, size = '320x180' } = {}) {
  execFileSync('ffmpeg', ['-v', 'error', '-y', '-f', 'lavfi', '-i', `testsrc2=size=${size}:rate=30`, '-f', 'lavfi',
    '-i', 'sine', '-t', String(seconds), '-c:v', 'libx264', '-preset', 'ultrafast', '-pix_fmt', 'yuv420p', '-c:a', 'aac',
    path], { timeout: 60_000 });
  return path;
}

/** An MP3 track with artist and album tags. */
export function makeTrack(path, { seconds = 3, artist = 'Test Artist', album = 'Test Album', frequency = 440 } = {}) {
  execFileSync('ffmpeg', ['-v', 'error', '-y', '-f', 'lavfi', '-i', `sine=frequency=${frequency}`, '-t', String(seconds),
    '-metadata', `artist=${artist}`, '-metadata', `album=${album}`, '-c:a', 'libmp3lame', '-q:a', '6', path],
  { timeout: 60_000 });
  return path;
}
