import {
  AlertTriangle,
  Check,
  Folder,
  Link,
  ListMusic,
  Minus,
  Pencil,
  Plus,
  ThumbsDown,
  ThumbsUp,
  X,
} from 'lucide-react';
import { useEffect, useState, type ReactNode } from 'react';
import * as commands from '../lib/commands';
import { formatExtension, formatTime } from '../lib/format';
import type { DuplicateCandidate, Playlist, Tag, Video } from '../lib/records';
import { usePlayerDrop } from '../library/dnd/library-drag';
import { sortPlaylistsByName } from '../model/sidebar-lists';
import { RatingButtons } from './RatingButtons';
import { TitleEditor, type TitleLook } from './TitleEditor';
import { registrationDate } from './info-panel';

export interface PlayerInfoPanelProps {
  video: Video;
  playlists: readonly Playlist[];
  onRename: (videoId: string, newName: string) => void;
  /** Saves the position and notes whether the media stays paused once it reloads from its new path. */
  prepareRename: () => Promise<void>;
  onUpdateRating: (videoId: string, rating: number) => void;
  onRemoveTag: (tag: Tag) => void;
  onOpenTagEditor?: () => void;
  onAddToPlaylist: (playlistId: string, videoId: string) => void;
  onRemoveFromPlaylist: (playlistId: string, videoId: string) => void;
  onRelink: (videoId: string) => void;
  /** The thumbnail button; none for audio items. */
  thumbnailButton?: ReactNode;
}

const iconButton = 'rounded-full p-1.5 hover:bg-surface-hover';

// The panel's heading: the whole title, and a warning that the file on disk is renamed too.
const headingLook: TitleLook = {
  row: 'group flex items-start gap-2',
  title: (title) => (
    <h2 className="min-w-0 text-2xl font-bold break-words" data-testid="player-title">
      {title}
    </h2>
  ),
  pencil: (open) => (
    <button
      type="button"
      className={`${iconButton} invisible mt-1 shrink-0 group-hover:visible`}
      title="タイトルを変更"
      onClick={open}
      data-testid="edit-title"
    >
      <Pencil size={16} />
    </button>
  ),
  box: 'flex min-w-0 flex-1 flex-col gap-1',
  fieldRow: 'flex items-center gap-2',
  field: 'min-w-0 flex-1 rounded-lg border-2 border-accent bg-background px-3 py-1 text-2xl font-bold outline-none',
  fieldTestId: 'title-field',
  buttons: (save, cancel) => (
    <>
      <button type="button" className={iconButton} title="保存" onClick={save}>
        <Check size={20} />
      </button>
      <button type="button" className={iconButton} title="キャンセル" onClick={cancel}>
        <X size={20} />
      </button>
    </>
  ),
  warning: (
    <p className="flex items-center gap-1 text-xs text-yellow-500">
      <AlertTriangle size={14} />
      ディスク上の実ファイル名も変更されます。操作は元に戻せません。
    </p>
  ),
};

const noIds: readonly string[] = [];
const noCandidates: readonly DuplicateCandidate[] = [];

/**
 * Possible duplicates and the item's playlists, asked for when an item opens; an answer for an item
 * that is no longer open is dropped.
 */
function useItemFacts(videoId: string) {
  const [duplicates, setDuplicates] = useState(noCandidates);
  const [membership, setMembership] = useState(noIds);
  useEffect(() => {
    let current = true;
    setDuplicates(noCandidates);
    setMembership(noIds);
    commands.getVideoPlaylists(videoId).then(
      (ids) => current && setMembership(ids),
      (error) => console.error('Failed to fetch video playlists:', error),
    );
    commands.checkDuplicates(videoId).then(
      (candidates) => current && setDuplicates(candidates),
      () => {},
    );
    return () => {
      current = false;
    };
  }, [videoId]);
  return { duplicates, membership, setMembership };
}

/** What the library knows of the open item, under the picture, and the changes made from there. */
export function PlayerInfoPanel(props: PlayerInfoPanelProps) {
  const { video } = props;
  const { duplicates, membership, setMembership } = useItemFacts(video.id);
  const [playlistsOpen, setPlaylistsOpen] = useState(false);

  const changeMembership = (playlistId: string, member: boolean) => {
    if (member) props.onAddToPlaylist(playlistId, video.id);
    else props.onRemoveFromPlaylist(playlistId, video.id);
    setMembership((ids) => (member ? [...ids, playlistId] : ids.filter((id) => id !== playlistId)));
  };

  return (
    <section className="rk-slide-up flex flex-col gap-3" data-testid="player-info">
      <TitleEditor
        key={video.id}
        look={headingLook}
        title={video.title}
        onRename={(name) => props.onRename(video.id, name)}
        beforeRename={props.prepareRename}
        renamesAnyNonBlank
      />
      {duplicates.length > 0 && (
        <div
          className="flex gap-2 rounded-lg border border-yellow-500/40 bg-yellow-500/10 p-3 text-sm text-yellow-500"
          data-testid="duplicate-notice"
        >
          <AlertTriangle size={18} className="shrink-0" />
          <div>
            <p className="font-bold">重複の可能性を検出:</p>
            {duplicates.map((candidate) => (
              <p key={candidate.existingId}>「{candidate.existingTitle}」（同じ尺・ファイルサイズ）</p>
            ))}
          </div>
        </div>
      )}
      <DetailRow video={video} onUpdateRating={props.onUpdateRating} />
      <TagBox video={video} onRemoveTag={props.onRemoveTag} onOpenTagEditor={props.onOpenTagEditor} />
      {props.playlists.length > 0 && (
        <PlaylistBox
          playlists={props.playlists}
          membership={membership}
          open={playlistsOpen}
          onToggle={() => setPlaylistsOpen((open) => !open)}
          onChange={changeMembership}
        />
      )}
      <button
        type="button"
        className="flex w-full items-center gap-2 rounded-lg bg-surface px-3 py-2 text-left hover:bg-surface-hover"
        title="エクスプローラーでフォルダを開く"
        onClick={() =>
          void commands.openFolder(video.videoUrl).catch((error) => console.error('Failed to open folder:', error))
        }
        data-testid="open-folder"
      >
        <Folder size={16} className="shrink-0" />
        <span className="truncate font-mono text-xs text-text-secondary">{video.videoUrl}</span>
      </button>
      <div className="flex flex-wrap gap-2">
        <button
          type="button"
          className="flex items-center gap-2 rounded-lg bg-surface px-3 py-2 text-sm hover:bg-surface-hover"
          title="ファイルが移動した場合に場所を再指定"
          onClick={() => props.onRelink(video.id)}
        >
          <Link size={16} />
          ファイルを再リンク
        </button>
        {props.thumbnailButton}
      </div>
    </section>
  );
}

function DetailRow({ video, onUpdateRating }: Pick<PlayerInfoPanelProps, 'video' | 'onUpdateRating'>) {
  const rating = video.rating ?? 0;
  return (
    <div className="flex flex-wrap items-center justify-between gap-3 border-b border-surface-hover pb-3 text-sm text-text-secondary">
      <div className="flex flex-wrap items-center gap-3" data-testid="item-details">
        <span title="登録日時">{registrationDate(video.createdAt)}</span>
        <span>{formatTime(video.duration)}</span>
        {video.resolution && (
          <span className="rounded bg-blue-500/15 px-1.5 py-0.5 text-xs text-blue-400">{video.resolution}</span>
        )}
        <span className="font-mono text-xs">{formatExtension(video.videoUrl)}</span>
        {rating > 0 && (
          <span className="flex items-center gap-1 text-green-500" data-testid="rating-badge">
            <ThumbsUp size={14} />+{rating}
          </span>
        )}
        {rating < 0 && (
          <span className="flex items-center gap-1 text-red-500" data-testid="rating-badge">
            <ThumbsDown size={14} />
            {rating}
          </span>
        )}
      </div>
      <RatingButtons
        rating={rating}
        onChange={(next) => onUpdateRating(video.id, next)}
        upTitle="良い"
        downTitle="悪い"
      />
    </div>
  );
}

function TagBox({
  video,
  onRemoveTag,
  onOpenTagEditor,
}: Pick<PlayerInfoPanelProps, 'video' | 'onRemoveTag' | 'onOpenTagEditor'>) {
  const { setNodeRef, isOver, active } = usePlayerDrop(video.id);
  const tagOver = isOver && active?.data.current?.type === 'tag';
  return (
    <div
      ref={setNodeRef}
      id={`video-player-${video.id}`}
      className={`-mx-2 flex flex-col gap-2 rounded-lg p-2 transition-shadow ${tagOver ? 'shadow-lg ring-2 ring-accent' : ''}`}
      data-testid="player-tags"
    >
      <div className="flex items-center gap-2">
        <h3 className="font-semibold">Tags</h3>
        {tagOver && <span className="animate-pulse text-xs text-accent">Drop to add!</span>}
        {onOpenTagEditor && (
          <button
            type="button"
            className="ml-auto flex items-center gap-1 rounded px-2 py-1 text-xs hover:bg-surface-hover"
            title="タグを編集（チェックで追加・削除）"
            onClick={onOpenTagEditor}
          >
            <Plus size={14} />
            タグを編集
          </button>
        )}
      </div>
      <div className="flex min-h-10 flex-wrap items-center gap-2 rounded-lg border border-dashed border-surface-hover p-2">
        {video.tags.length === 0 && !tagOver && (
          <span className="text-sm text-text-secondary">Drag and drop tags here...</span>
        )}
        {video.tags.map((tag) => (
          <span
            key={tag.id}
            className="group flex items-center gap-1.5 rounded-full bg-surface-hover px-3 py-1 text-sm"
            data-tag-chip={tag.id}
          >
            <span className="h-2 w-2 rounded-full bg-accent" />
            {tag.name}
            <button
              type="button"
              className="hidden leading-none text-text-secondary group-hover:inline hover:text-accent"
              onClick={(event) => {
                event.stopPropagation();
                onRemoveTag(tag);
              }}
            >
              ×
            </button>
          </span>
        ))}
      </div>
    </div>
  );
}

interface PlaylistBoxProps {
  playlists: readonly Playlist[];
  membership: readonly string[];
  open: boolean;
  onToggle: () => void;
  onChange: (playlistId: string, member: boolean) => void;
}

function PlaylistBox({ playlists, membership, open, onToggle, onChange }: PlaylistBoxProps) {
  return (
    <div className="flex flex-col gap-2" data-testid="player-playlists">
      <div className="flex items-center gap-2">
        <ListMusic size={16} />
        <h3 className="font-semibold">Playlists</h3>
        <button
          type="button"
          className="ml-auto rounded px-2 py-1 text-xs text-accent hover:bg-surface-hover"
          onClick={onToggle}
        >
          {open ? '閉じる' : '開く'}
        </button>
      </div>
      {open && (
        <ul className="max-h-40 overflow-y-auto rounded-lg bg-surface">
          {sortPlaylistsByName(playlists).map((playlist) => {
            const member = membership.includes(playlist.id);
            return (
              <li key={playlist.id} className="flex items-center gap-2 px-3 py-1.5" data-playlist-row={playlist.id}>
                <span className={`flex-1 truncate text-sm ${member ? 'font-bold text-accent' : 'text-text-secondary'}`}>
                  {playlist.name}
                </span>
                <button
                  type="button"
                  className={`flex items-center text-xs ${member ? 'text-red-500' : 'text-accent'}`}
                  onClick={() => onChange(playlist.id, !member)}
                >
                  {member ? <Minus size={12} /> : <Plus size={12} />}
                  {member ? ' Remove' : ' Add'}
                </button>
              </li>
            );
          })}
        </ul>
      )}
    </div>
  );
}
