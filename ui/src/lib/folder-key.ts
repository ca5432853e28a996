// One folder-key rule shared with the core: a file's folder is its path up to the last "/", and "/"
// for a file at the root. Backslashes are ordinary name characters on this system.

/** The folder key of a file path; the empty key for a bare name without any "/". */
export function parentFolderOf(path: string): string {
  const last = path.lastIndexOf('/');
  if (last < 0) return '';
  return last === 0 ? '/' : path.slice(0, last);
}
