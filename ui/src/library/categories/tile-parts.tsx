// Pieces shared by the tag tiles and the folder tiles.

import { ImagePlus, Trash2, X } from 'lucide-react';
import { useEffect, useState, type MouseEvent, type ReactNode } from 'react';
import type { ThumbnailSize } from '../../lib/settings';
import { elementWithAttribute, ringWhenShown } from '../../lib/return-highlight';

// The card grids of the Videos view for small, large and xlarge; medium is a denser grid of its own.
const layoutBySize: Record<ThumbnailSize, string> = {
  detail: 'flex flex-col gap-1.5',
  small: 'grid grid-cols-2 gap-x-3 gap-y-6 sm:grid-cols-3 md:grid-cols-4 lg:grid-cols-5 xl:grid-cols-6 2xl:grid-cols-8',
  medium: 'grid grid-cols-2 gap-6 sm:grid-cols-3 md:grid-cols-4 lg:grid-cols-5',
  large: 'grid grid-cols-1 gap-x-6 gap-y-10 md:grid-cols-2 xl:grid-cols-3 2xl:grid-cols-4',
  xlarge: 'grid grid-cols-1 gap-x-9 gap-y-14 xl:grid-cols-2 2xl:grid-cols-3',
};

export function TileLayout({ size, children }: { size: ThumbnailSize; children: ReactNode }) {
  return <div className={layoutBySize[size]}>{children}</div>;
}

/** Runs a button's action without the click reaching the tile or row around it. */
function stopping(action: () => void) {
  return (event: MouseEvent) => {
    event.stopPropagation();
    action();
  };
}

export function TileImage({
  url,
  fallback,
  row,
  children,
}: {
  url: string | null;
  fallback: ReactNode;
  row: boolean;
  children?: ReactNode;
}) {
  const box = row ? 'h-12 w-20 shrink-0 rounded' : 'aspect-video w-full rounded-lg';
  // An image whose file is gone shows the fallback, not a broken picture; a new address tries again.
  const [failedUrl, setFailedUrl] = useState<string | null>(null);
  return (
    <div className={`group/image relative overflow-hidden bg-black ${box}`}>
      {url && url !== failedUrl ? (
        <img
          src={url}
          alt=""
          loading="lazy"
          draggable={false}
          onError={() => setFailedUrl(url)}
          className="h-full w-full object-cover opacity-80 transition-opacity group-hover:opacity-100"
        />
      ) : (
        <div className="flex h-full w-full items-center justify-center text-text-secondary/30">{fallback}</div>
      )}
      {children}
    </div>
  );
}

/** Shimmering tiles in the view's layout, shown until the library and its tags have arrived. */
export function TilePlaceholders({ size }: { size: ThumbnailSize }) {
  const row = size === 'detail';
  return (
    <div data-testid="tiles-loading">
      <TileLayout size={size}>
        {Array.from({ length: 8 }, (_, at) => (
          <div key={at} className={`rounded-xl bg-surface p-2 ${row ? 'flex items-center gap-3' : ''}`}>
            <div className={`animate-pulse rounded bg-surface-hover ${row ? 'h-12 w-20' : 'aspect-video w-full'}`} />
            <div className={`h-3 w-1/2 animate-pulse rounded bg-surface-hover ${row ? '' : 'mt-3'}`} />
          </div>
        ))}
      </TileLayout>
    </div>
  );
}

export function ClearImageButton({ onClick }: { onClick: () => void }) {
  return (
    <button
      type="button"
      title="カスタムサムネを解除"
      onClick={stopping(onClick)}
      className="absolute top-1 right-1 hidden rounded-full bg-black/70 p-1 text-white hover:bg-accent group-hover/image:block"
    >
      <X size={12} />
    </button>
  );
}

export function SetImageButton({ onClick }: { onClick: () => void }) {
  return (
    <button
      type="button"
      title="Set custom thumbnail"
      onClick={stopping(onClick)}
      className="rounded p-1.5 text-text-secondary hover:bg-surface-hover hover:text-text-primary"
    >
      <ImagePlus size={16} />
    </button>
  );
}

export function TileButton({
  title,
  onClick,
  children,
  danger = false,
}: {
  title: string;
  onClick: () => void;
  children: ReactNode;
  danger?: boolean;
}) {
  const hover = danger ? 'hover:text-red-500' : 'hover:text-text-primary';
  return (
    <button
      type="button"
      title={title}
      onClick={stopping(onClick)}
      className={`rounded p-1.5 text-text-secondary hover:bg-surface-hover ${hover}`}
    >
      {children}
    </button>
  );
}

export function DeleteButton({ title, onClick }: { title: string; onClick: () => void }) {
  return (
    <TileButton title={title} onClick={onClick} danger>
      <Trash2 size={16} />
    </TileButton>
  );
}

export function itemCountText(count: number): string {
  return `${count} videos`;
}

/**
 * When the view appears with a tile last used to filter (a return through the history), that tile is
 * centred in its scroll area and ringed for two seconds.
 */
export function useReturnHighlight(attribute: 'data-folder-drop' | 'data-tag-drop', key: string | null) {
  useEffect(() => {
    if (key === null) return;
    return ringWhenShown(() => elementWithAttribute(attribute, key));
    // Only on entering the view: later renders must not ring the tile again.
  }, []);
}
