import type { Playlist, Tag, Video } from '../lib/records';
import { mediaUrl } from '../lib/media-url';
import type { AutoPlayMode } from '../lib/settings';

export interface VideoPlayerProps {
  video: Video;
  allVideos: readonly Video[];
  queue: readonly Video[];
  onBack: () => void;
  onSelectVideo: (video: Video) => void;
  onRemoveTag: (tag: Tag) => void;
  onUpdateRating: (videoId: string, rating: number) => void;
  autoPlayNext: boolean;
  autoPlayMode: AutoPlayMode;
  onCyclePlaybackMode: () => void;
  onRename: (videoId: string, newName: string) => void;
  onRelink: (videoId: string) => void;
  onRegenerateThumbnail: () => void;
  playlists: readonly Playlist[];
  onAddToPlaylist: (playlistId: string, videoId: string) => void;
  onRemoveFromPlaylist: (playlistId: string, videoId: string) => void;
  onOpenSettings: () => void;
  onOpenTagEditor: () => void;
  onMetadataRefreshed: () => void;
}

/** Stand-in until the player lands: shows the open item with its tags. */
export function VideoPlayer({ video, onBack, onRemoveTag, onOpenTagEditor }: VideoPlayerProps) {
  return (
    <section className="flex flex-1 flex-col gap-3 overflow-auto p-4" data-testid="video-player">
      <div className="flex items-center gap-3">
        <button type="button" className="rounded bg-surface-hover px-3 py-1" onClick={onBack}>
          戻る
        </button>
        <h2 className="truncate text-lg font-semibold" data-testid="player-title">
          {video.title}
        </h2>
      </div>
      <video className="max-h-[60vh] w-full bg-black" src={mediaUrl(video.videoUrl)} controls />
      <div id={`video-player-${video.id}`} className="flex flex-wrap items-center gap-2">
        {video.tags.map((tag) => (
          <button
            key={tag.id}
            type="button"
            className="rounded-full bg-surface-hover px-3 py-1 text-sm"
            onClick={() => onRemoveTag(tag)}
          >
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
