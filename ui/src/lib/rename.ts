/** The new name of a rename, or null when it is blank or unchanged and nothing should be sent. */
export function renamedTo(oldName: string, edited: string): string | null {
  const name = edited.trim();
  return name === '' || name === oldName ? null : name;
}
