import { Bookmark as BookmarkIcon, ChevronLeft, ChevronRight, X } from 'lucide-react';
import { useEffect, useRef } from 'react';
import { formatTime } from '../lib/format';
import type { Bookmark } from '../model/bookmarks';

interface BookmarkStripProps {
  bookmarks: readonly Bookmark[];
  onJump: (time: number) => void;
  onDelete: (id: string) => void;
}

const chevronStep = 200;

/** The open item's marks as a row of pictures under the video; shown only while there are marks. */
export function BookmarkStrip({ bookmarks, onJump, onDelete }: BookmarkStripProps) {
  const strip = useRef<HTMLDivElement>(null);

  // A vertical wheel scrolls the strip sideways instead of the page. React's wheel handlers are
  // passive, so the listener is added by hand; the strip appears with the first mark.
  useEffect(() => {
    const element = strip.current;
    if (!element) return;
    const onWheel = (event: WheelEvent) => {
      if (event.deltaX !== 0 || event.deltaY === 0) return;
      event.preventDefault();
      element.scrollLeft += event.deltaY;
    };
    element.addEventListener('wheel', onWheel, { passive: false });
    return () => element.removeEventListener('wheel', onWheel);
  }, [bookmarks.length]);

  if (bookmarks.length === 0) return null;
  const scrollBy = (left: number) => strip.current?.scrollBy({ left, behavior: 'smooth' });
  return (
    <section className="flex flex-col gap-2" data-testid="bookmark-strip">
      <h3 className="flex items-center gap-2 font-semibold">
        <BookmarkIcon size={18} className="text-accent" />
        Bookmark Scenes
        <span className="text-sm font-normal text-text-secondary">({bookmarks.length})</span>
      </h3>
      <div className="flex items-center gap-2">
        <button
          type="button"
          className="shrink-0 rounded-full p-1 hover:bg-surface-hover"
          onClick={() => scrollBy(-chevronStep)}
        >
          <ChevronLeft size={20} />
        </button>
        <div ref={strip} className="rk-no-scrollbar flex min-w-0 flex-1 gap-3 overflow-x-auto py-1">
          {bookmarks.map((mark) => (
            <div
              key={mark.id}
              role="button"
              tabIndex={0}
              title={`Jump to ${formatTime(mark.time)}`}
              className="group relative h-16 w-28 shrink-0 cursor-pointer overflow-hidden rounded-lg border-2 border-surface-hover hover:border-accent"
              onClick={() => onJump(mark.time)}
              data-bookmark-id={mark.id}
            >
              <img src={mark.thumbnail} alt="" className="h-full w-full object-cover" draggable={false} />
              <span className="absolute inset-x-0 bottom-0 bg-gradient-to-t from-black/80 to-transparent px-1 text-right font-mono text-[10px] text-white">
                {formatTime(mark.time)}
              </span>
              <button
                type="button"
                title="ブックマークを削除"
                className="absolute top-0.5 right-0.5 hidden rounded-full bg-black/70 p-0.5 text-white group-hover:block hover:bg-accent"
                onClick={(event) => {
                  event.stopPropagation();
                  onDelete(mark.id);
                }}
              >
                <X size={12} />
              </button>
            </div>
          ))}
        </div>
        <button
          type="button"
          className="shrink-0 rounded-full p-1 hover:bg-surface-hover"
          onClick={() => scrollBy(chevronStep)}
        >
          <ChevronRight size={20} />
        </button>
      </div>
    </section>
  );
}
