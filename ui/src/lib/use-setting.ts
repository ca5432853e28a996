// A setting for a hook or a view: its value, and the change that stores it at once for every reader.

import { useCallback, useEffect, useSyncExternalStore } from 'react';
import {
  currentSetting,
  storeSetting,
  watchSetting,
  writeBackSetting,
  type SettingName,
  type SettingValue,
} from './settings';

export function useSetting<N extends SettingName>(
  name: N,
): [SettingValue<N>, (value: NonNullable<SettingValue<N>>) => void] {
  const watch = useCallback((changed: () => void) => watchSetting(name, changed), [name]);
  const value = useSyncExternalStore(watch, () => currentSetting(name));

  useEffect(() => writeBackSetting(name), [name]);

  const store = useCallback((next: NonNullable<SettingValue<N>>) => storeSetting(name, next), [name]);
  return [value, store];
}
