import type { Video } from '../lib/records';
import type { AutoPlayMode } from '../lib/settings';

export interface AudioPlayerBarProps {
  video: Video;
  queue: readonly Video[];
  autoPlayNext: boolean;
  autoPlayMode: AutoPlayMode;
  onCyclePlaybackMode: () => void;
  onClose: () => void;
  onSelectTrack: (video: Video) => void;
  onUpdateRating: (videoId: string, rating: number) => void;
  onRelink: (videoId: string) => void;
  onRename: (videoId: string, newName: string) => void;
  onUpdateMetadata: (videoId: string, artist: string, album: string) => void;
  externalPlayerPath: string;
  onOpenSettings: () => void;
  onOpenTagEditor: () => void;
}

/** Stand-in until the audio bar lands: names the item and closes. */
export function AudioPlayerBar({ video, onClose, onOpenTagEditor }: AudioPlayerBarProps) {
  return (
    <div className="fixed inset-x-0 bottom-0 z-50 flex items-center gap-3 border-t border-surface-hover bg-surface px-4 py-2">
      <span className="flex-1 truncate" data-testid="audio-title">
        {video.title}
      </span>
      <button type="button" onClick={onOpenTagEditor}>
        タグを編集
      </button>
      <button type="button" onClick={onClose}>
        閉じる
      </button>
    </div>
  );
}
