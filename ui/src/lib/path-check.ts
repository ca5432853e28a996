import { pathExists } from './commands';

/** A file that was just moved back may not show at once: a false answer is asked again after 400 ms. */
export async function checkPathExists(path: string): Promise<boolean> {
  try {
    if (await pathExists(path)) return true;
    await new Promise((resolve) => setTimeout(resolve, 400));
    return await pathExists(path);
  } catch (error) {
    console.error('path_exists failed:', error);
    return false;
  }
}
