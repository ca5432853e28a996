// Name comparison in the user's locale. Under the C locale the engine picks the POSIX variant,
// which compares by code point whatever sensitivity is asked for (Clip 10 before clip 2); the plain
// form of that locale keeps case and accents out of the comparison as asked.

export function nameCollator(options: Intl.CollatorOptions, locales?: string | string[]): Intl.Collator {
  const collator = new Intl.Collator(locales, options);
  const { locale } = collator.resolvedOptions();
  if (!locale.includes('-u-va-posix')) return collator;
  return new Intl.Collator(locale.replace('-u-va-posix', ''), options);
}
