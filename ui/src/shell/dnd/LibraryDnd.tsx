import type { LibraryDndProps } from '../view-props';

/** Placeholder until the drag context (Part 3.108) lands: renders the page without dragging. */
export function LibraryDnd({ children }: LibraryDndProps) {
  return <>{children}</>;
}
