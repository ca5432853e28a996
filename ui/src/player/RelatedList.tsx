import type { Video } from '../lib/records';
import { VideoCard } from '../library/videos/VideoCard';

interface RelatedListProps {
  related: readonly Video[];
  theaterMode: boolean;
  onOpen: (video: Video) => void;
}

/** The items beside the player (under it in theatre mode); their cards always show hover details. */
export function RelatedList({ related, theaterMode, onOpen }: RelatedListProps) {
  return (
    <section className="flex flex-col gap-3" data-testid="related-list">
      <h3 className="font-semibold">
        Related Videos <span className="text-sm font-normal text-text-secondary">({related.length})</span>
      </h3>
      {related.length === 0 ? (
        <div className="text-sm text-text-secondary">
          <p>No related videos found.</p>
          <p className="text-xs">Add tags to improve recommendations.</p>
        </div>
      ) : (
        <div
          className={
            theaterMode
              ? 'grid grid-cols-1 gap-4 sm:grid-cols-2 md:grid-cols-3 lg:grid-cols-4 xl:grid-cols-5'
              : 'flex flex-col gap-3'
          }
        >
          {related.map((video) => (
            <div key={video.id} className="cursor-pointer" data-related-id={video.id} onClick={() => onOpen(video)}>
              <VideoCard video={video} compact={!theaterMode} showHoverPreview />
            </div>
          ))}
        </div>
      )}
    </section>
  );
}
