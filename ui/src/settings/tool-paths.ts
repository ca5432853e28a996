// Validation of the stored tool paths, run 500 ms after a path last changed and once at start.

import { validateExternalPlayerPath, validateFfmpegPath } from '../lib/commands';
import { removeSetting, writeSetting } from '../lib/settings';

export type ToolPathStatus = 'idle' | 'checking' | 'valid' | 'invalid';

export const toolPathDelayMs = 500;

export async function validateFfmpeg(path: string): Promise<ToolPathStatus> {
  if (path.trim() === '') {
    removeSetting('ffmpegValid');
    return 'idle';
  }
  let status: ToolPathStatus = 'invalid';
  try {
    await validateFfmpegPath(path.trim());
    status = 'valid';
  } catch (error) {
    console.warn('ffmpeg path did not validate:', error);
  }
  if (status === 'valid') writeSetting('ffmpegValid', '1');
  else removeSetting('ffmpegValid');
  return status;
}

export async function validateExternalPlayer(path: string): Promise<ToolPathStatus> {
  if (path.trim() === '') return 'idle';
  try {
    await validateExternalPlayerPath(path.trim());
    return 'valid';
  } catch (error) {
    console.warn('External player path did not validate:', error);
    return 'invalid';
  }
}
