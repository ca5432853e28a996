import { ListVideo, Pencil, Trash2 } from 'lucide-react';
import { memo, useState } from 'react';
import type { Playlist } from '../../lib/records';
import { parseDragId } from '../dnd/drag-ids';
import { usePlaylistDrop } from '../dnd/library-drag';
import { NameEditor } from './NameEditor';
import { RowButton } from './TagItem';

export interface PlaylistItemProps {
  playlist: Playlist;
  count: number;
  active: boolean;
  onSelectPlaylist: (playlistId: string) => void;
  onRenamePlaylist: (playlistId: string, newName: string) => void;
  onDeletePlaylist: (playlistId: string) => void;
}

export const PlaylistItem = memo(function PlaylistItem({ playlist, count, active, ...on }: PlaylistItemProps) {
  const [editing, setEditing] = useState(false);
  const drop = usePlaylistDrop(playlist.id);
  const cardOver = drop.isOver && drop.active !== null && parseDragId(drop.active.id)?.kind === 'video';

  if (editing) {
    return (
      <div ref={drop.setNodeRef} className="px-2 py-1">
        <NameEditor
          name={playlist.name}
          onRename={(name) => on.onRenamePlaylist(playlist.id, name)}
          onDone={() => setEditing(false)}
        />
      </div>
    );
  }
  return (
    <div
      ref={drop.setNodeRef}
      onClick={() => on.onSelectPlaylist(playlist.id)}
      className={`group/playlist flex cursor-pointer items-center gap-2 rounded-md px-2 py-1.5 text-sm transition-transform ${
        cardOver
          ? 'scale-[1.02] bg-accent/20 text-accent outline-2 outline-accent'
          : active
            ? 'bg-accent/15 text-accent'
            : 'hover:bg-surface-hover'
      }`}
    >
      <ListVideo size={15} className="shrink-0" />
      <span className="min-w-0 flex-1 truncate">{cardOver ? `+ ${playlist.name}` : playlist.name}</span>
      {!cardOver && (
        <>
          <span className="text-xs text-text-secondary group-hover/playlist:hidden">{count}</span>
          <div className="hidden shrink-0 items-center gap-0.5 group-hover/playlist:flex">
            <RowButton title="プレイリスト名を編集" onClick={() => setEditing(true)}>
              <Pencil size={13} />
            </RowButton>
            <RowButton title="プレイリストを削除" onClick={() => on.onDeletePlaylist(playlist.id)} danger>
              <Trash2 size={13} />
            </RowButton>
          </div>
        </>
      )}
    </div>
  );
});
