// Helpers shared by the root view's hooks.

import { useRef, type Dispatch, type SetStateAction } from 'react';

/** A state setter, as a hook hands it to the plain function that builds its edits. */
export type Setter<T> = Dispatch<SetStateAction<T>>;

/** A ref that always holds the value of the latest render, for handlers that outlive a render. */
export function useLatest<T>(value: T) {
  const ref = useRef(value);
  ref.current = value;
  return ref;
}
