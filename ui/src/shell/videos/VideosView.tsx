import type { VideosViewProps } from '../view-props';

/** Placeholder until the Videos view (Part 3.106) lands. */
export function VideosView({ currentList, onOpenItem, onContextMenu }: VideosViewProps) {
  return (
    <div className="flex-1 overflow-auto p-4">
      <p>{currentList.length} videos</p>
      <ul>
        {currentList.map((video) => (
          <li
            key={video.id}
            id={`video-container-${video.id}`}
            data-video-drop={video.id}
            onClick={() => onOpenItem(video)}
            onContextMenu={(event) =>
              onContextMenu({ kind: 'video', videoId: video.id, x: event.clientX, y: event.clientY })
            }
          >
            {video.title}
          </li>
        ))}
      </ul>
    </div>
  );
}
