// Texts of the information panel that are worked out from the record.

/** The registration time as a date in the web view's local format; the stored text when it is no time. */
export function registrationDate(createdAt: string, locales?: string): string {
  const date = new Date(createdAt);
  return Number.isNaN(date.getTime()) ? createdAt : date.toLocaleDateString(locales);
}
