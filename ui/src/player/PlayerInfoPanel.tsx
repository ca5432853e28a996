import type { Tag, Video } from '../lib/records';

interface PlayerInfoPanelProps {
  video: Video;
  onRemoveTag: (tag: Tag) => void;
  onOpenTagEditor: () => void;
}

/** What the library knows of the open item, under the picture: its title and tags. */
export function PlayerInfoPanel({ video, onRemoveTag, onOpenTagEditor }: PlayerInfoPanelProps) {
  return (
    <section className="flex flex-col gap-3">
      <h2 className="text-2xl font-bold break-all" data-testid="player-title">
        {video.title}
      </h2>
      <div id={`video-player-${video.id}`} className="flex flex-wrap items-center gap-2">
        {video.tags.map((tag) => (
          <button key={tag.id} type="button" className="rounded-full bg-surface-hover px-3 py-1 text-sm" onClick={() => onRemoveTag(tag)}>
            {tag.name} ×
          </button>
        ))}
        <button type="button" className="rounded bg-accent px-3 py-1 text-sm text-white" onClick={onOpenTagEditor}>
          タグを編集
        </button>
      </div>
    </section>
  );
}
