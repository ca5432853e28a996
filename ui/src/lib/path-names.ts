// Names and extensions taken from paths. "/" separates the pieces of a path on this system and a
// backslash is an ordinary name character, except in lastPieceAtEitherSlash. The rules differ at the
// edges (a trailing "/", a dot in a folder name) and their callers rely on the difference.

function pieceOrWholePath(path: string, start: number): string {
  const piece = path.slice(start);
  return piece === '' ? path : piece;
}

/**
 * The text after the last "/"; the whole path when that is empty, so the root and a folder key
 * ending in "/" (from a doubled "/") show as they are.
 */
export function lastPiece(path: string): string {
  return pieceOrWholePath(path, path.lastIndexOf('/') + 1);
}

/** The last piece that is not empty, passing over trailing "/"; the whole path when there is none. */
export function lastNonEmptyPiece(path: string): string {
  return (
    path
      .split('/')
      .filter((piece) => piece !== '')
      .pop() ?? path
  );
}

/** The last piece that is not empty, split at "/" and "\"; "" when there is none. */
export function lastFolderName(path: string): string {
  return (
    path
      .split(/[\\/]/)
      .filter((piece) => piece !== '')
      .pop() ?? ''
  );
}

/** The text after the last "/" or "\"; the whole path when that is empty. */
export function lastPieceAtEitherSlash(path: string): string {
  return pieceOrWholePath(path, Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
}

/** A file's extension as written: the text after the last dot of its last piece, "" when it has none. */
export function extensionOf(path: string): string {
  const name = path.slice(path.lastIndexOf('/') + 1);
  const dot = name.lastIndexOf('.');
  return dot < 0 ? '' : name.slice(dot + 1);
}

/** The text after the last dot of the whole path, a dot in a folder name included; "" without one. */
export function textAfterLastDot(path: string): string {
  const dot = path.lastIndexOf('.');
  return dot < 0 ? '' : path.slice(dot + 1);
}

/** A name without its last extension: the text before its last dot, or the name when it has none. */
export function withoutExtension(name: string): string {
  const dot = name.lastIndexOf('.');
  return dot === -1 ? name : name.slice(0, dot);
}
