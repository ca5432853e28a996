import { createContext, useContext } from 'react';

/**
 * Whether a drag runs anywhere in the page. Hover details stay closed meanwhile: they would cover the
 * places the pointer is dragging to. A context rather than a prop, since cards and rows are drawn in
 * several views and only this flag, changing twice a drag, should redraw them.
 */
export const DragRunning = createContext(false);

export const useDragRunning = (): boolean => useContext(DragRunning);
