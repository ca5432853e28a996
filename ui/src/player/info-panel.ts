// Texts of the information panel that are worked out from the record.

/** The registration time as a date in the web view's local format; the stored text when it is no time. */
export function registrationDate(createdAt: string, locales?: string): string {
  const date = new Date(createdAt);
  return Number.isNaN(date.getTime()) ? createdAt : date.toLocaleDateString(locales);
}

/** The file's extension in upper case, taken from its name (a dot in a folder name is no extension). */
export function fileTypeOf(path: string): string {
  const name = path.slice(path.lastIndexOf('/') + 1);
  const dot = name.lastIndexOf('.');
  return dot < 0 ? '' : name.slice(dot + 1).toUpperCase();
}
