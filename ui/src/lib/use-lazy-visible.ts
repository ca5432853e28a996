import { useEffect, useRef, useState, type RefObject } from 'react';

/**
 * Turns `visible` true the first time the element comes within `margin` of the viewport, and keeps
 * it true: thumbnails load once and are not dropped again when scrolled away.
 */
export function useLazyVisible<E extends Element = HTMLDivElement>(
  margin = '200px',
): { ref: RefObject<E | null>; visible: boolean } {
  const ref = useRef<E | null>(null);
  const [visible, setVisible] = useState(false);

  useEffect(() => {
    const element = ref.current;
    if (visible || !element) return;
    if (typeof IntersectionObserver === 'undefined') {
      setVisible(true);
      return;
    }
    const observer = new IntersectionObserver(
      (entries) => {
        if (entries.some((entry) => entry.isIntersecting)) {
          setVisible(true);
          observer.disconnect();
        }
      },
      { rootMargin: margin },
    );
    observer.observe(element);
    return () => observer.disconnect();
  }, [margin, visible]);

  return { ref, visible };
}
