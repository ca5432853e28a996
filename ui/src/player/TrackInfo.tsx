// The audio bar's track: its cover, its title and its artist and album, each line with its own editor.

import { Check, Music, Pencil } from 'lucide-react';
import { useCallback, useEffect, useState, type ReactNode } from 'react';
import { mediaUrl } from '../lib/media-url';
import type { Video } from '../lib/records';
import { TitleEditor, type TitleLook } from './TitleEditor';
import { artistAlbumLine, editorKeys, metadataChange } from './audio-bar';

export const iconButton = 'rounded-full p-1.5 hover:bg-surface-hover disabled:cursor-not-allowed disabled:opacity-40';
export const textButton = 'rounded px-2 py-0.5 text-xs hover:bg-surface-hover';
const field = 'min-w-0 rounded border border-accent bg-background px-2 py-0.5 text-sm outline-none';
const editableRow = 'group flex min-w-0 items-center gap-1';

const pencil = (title: string, onClick: () => void) => (
  <button type="button" className={`${iconButton} invisible group-hover:visible`} title={title} onClick={onClick}>
    <Pencil size={12} />
  </button>
);

// The title line: shortened to fit, whole on hover.
const titleLook: TitleLook = {
  row: editableRow,
  title: (title) => (
    <span className="truncate font-bold" title={title} data-testid="audio-title">
      {title}
    </span>
  ),
  pencil: (open) => pencil('タイトルを変更', open),
  box: 'flex min-w-0 flex-1 flex-col gap-0.5',
  fieldRow: 'flex items-center gap-1',
  field: `${field} flex-1`,
  fieldTestId: 'audio-title-field',
  buttons: (save, cancel) => (
    <>
      <button type="button" className={textButton} onClick={save}>
        <Check size={12} className="mr-0.5 inline" />
        保存
      </button>
      <button type="button" className={textButton} onClick={cancel}>
        キャンセル
      </button>
    </>
  ),
  warning: <span className="text-[10px] text-yellow-500">ディスク上の実ファイル名も変更されます。</span>,
};

interface TrackInfoProps {
  video: Video;
  onRename: (videoId: string, newName: string) => void;
  onUpdateMetadata: (videoId: string, artist: string | null, album: string | null) => void;
}

export function TrackInfo({ video, onRename, onUpdateMetadata }: TrackInfoProps) {
  return (
    <>
      <Cover video={video} />
      <div className="flex min-w-0 flex-1 flex-col">
        <TitleEditor
          key={JSON.stringify([video.id, video.title, video.artist, video.album])}
          look={titleLook}
          title={video.title}
          onRename={(name) => onRename(video.id, name)}
          keepsDraft
        />
        <ArtistAlbumLine video={video} onUpdateMetadata={onUpdateMetadata} />
      </div>
    </>
  );
}

function Cover({ video }: { video: Video }) {
  const [failed, setFailed] = useState(false);
  useEffect(() => setFailed(false), [video.thumbnailUrl]);
  return (
    <div className="flex h-12 w-12 shrink-0 items-center justify-center overflow-hidden rounded-md bg-gradient-to-br from-accent to-accent-hover text-white">
      {video.thumbnailUrl && !failed ? (
        <img
          src={mediaUrl(video.thumbnailUrl)}
          alt=""
          className="h-full w-full object-cover"
          onError={() => setFailed(true)}
        />
      ) : (
        <Music size={22} />
      )}
    </div>
  );
}

/** A line that shows a pencil button while hovered, and an editor in its place while editing. */
function EditableLine({ shown, editor, editing }: { shown: ReactNode; editor: ReactNode; editing: boolean }) {
  return <div className={editableRow}>{editing ? editor : shown}</div>;
}

function ArtistAlbumLine({
  video,
  onUpdateMetadata,
}: {
  video: Video;
  onUpdateMetadata: (videoId: string, artist: string | null, album: string | null) => void;
}) {
  const [editing, setEditing] = useState(false);
  const [artist, setArtist] = useState(video.artist ?? '');
  const [album, setAlbum] = useState(video.album ?? '');
  const reset = useCallback(() => {
    setEditing(false);
    setArtist(video.artist ?? '');
    setAlbum(video.album ?? '');
  }, [video.artist, video.album]);
  useEffect(reset, [video.id, video.title, reset]);

  const save = () => {
    const change = metadataChange(video, artist, album);
    if (change) onUpdateMetadata(video.id, change.artist, change.album);
    setEditing(false);
  };
  const line = artistAlbumLine(video.artist, video.album);
  const keys = editorKeys(save, reset);
  return (
    <EditableLine
      editing={editing}
      shown={
        <>
          <span className="truncate text-xs text-text-secondary" title={line} data-testid="audio-artist-album">
            {line}
          </span>
          {pencil('アーティスト・アルバムを編集（元ファイルは変更されません）', () => setEditing(true))}
        </>
      }
      editor={
        <div className="flex min-w-0 flex-1 items-center gap-1">
          <input
            autoFocus
            placeholder="アーティスト"
            value={artist}
            onChange={(event) => setArtist(event.target.value)}
            onKeyDown={keys}
            className={`${field} w-1/2`}
          />
          <input
            placeholder="アルバム"
            value={album}
            onChange={(event) => setAlbum(event.target.value)}
            onKeyDown={keys}
            className={`${field} w-1/2`}
          />
          <button type="button" className={`${textButton} shrink-0`} onClick={save}>
            保存（DBのみ）
          </button>
          <button type="button" className={`${textButton} shrink-0`} onClick={reset}>
            キャンセル
          </button>
        </div>
      }
    />
  );
}
