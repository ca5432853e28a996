// The ring that brings the last opened item, folder or tag back into view when the user returns to
// the library.

const ringClasses = ['ring-2', 'ring-accent', 'ring-offset-4', 'ring-offset-background'];
const ringMs = 2_000;
// A virtual grid draws its rows a frame or two after it appears; the search stops after half a second.
const searchFrames = 30;

/**
 * Looks for the element from the next animation frame on; when it shows, scrolls it to the middle of
 * its scroll area at once and rings it for two seconds. `onSettled` runs once the search has ended,
 * found or not. Answers a function that stops the search and takes the ring away.
 */
export function ringWhenShown(find: () => Element | null, onSettled?: () => void): () => void {
  let frame = 0;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let ringed: Element | null = null;
  let tries = 0;
  const look = () => {
    const element = find();
    if (!element) {
      tries += 1;
      if (tries < searchFrames) frame = requestAnimationFrame(look);
      else onSettled?.();
      return;
    }
    element.scrollIntoView({ block: 'center', behavior: 'instant' });
    element.classList.add(...ringClasses);
    ringed = element;
    timer = setTimeout(() => element.classList.remove(...ringClasses), ringMs);
    onSettled?.();
  };
  frame = requestAnimationFrame(look);
  return () => {
    cancelAnimationFrame(frame);
    clearTimeout(timer);
    ringed?.classList.remove(...ringClasses);
  };
}

/** The first element whose `attribute` holds exactly `value`: compared as text, never put into a selector. */
export function elementWithAttribute(attribute: string, value: string): Element | null {
  for (const element of document.querySelectorAll(`[${attribute}]`)) {
    if (element.getAttribute(attribute) === value) return element;
  }
  return null;
}
