import {
  AlertTriangle,
  Check,
  EllipsisVertical,
  ExternalLink,
  Gauge,
  Music,
  Pause,
  Pencil,
  Play,
  Settings,
  SkipBack,
  SkipForward,
  Volume2,
  VolumeX,
  X,
} from 'lucide-react';
import { useCallback, useEffect, useRef, useState, type CSSProperties, type ReactNode } from 'react';
import { checkPathExists } from '../intake/path-check';
import * as commands from '../lib/commands';
import { formatPlaybackRate, formatTime, nextPlaybackRate } from '../lib/format';
import { layers } from '../lib/layers';
import { mediaUrl, playableMediaUrl } from '../lib/media-url';
import { reportFailure } from '../lib/message-box';
import type { Video } from '../lib/records';
import { readSetting, writeSetting, type AutoPlayMode } from '../lib/settings';
import { renamedTo } from '../library/sidebar/sidebar-lists';
import { ContinuationChip } from './ContinuationChip';
import { RatingButtons } from './RatingButtons';
import {
  artistAlbumLine,
  audioKeyAction,
  editorKeys,
  isEditingTarget,
  metadataChange,
  seekBarEnd,
} from './audio-bar';
import { elementVolume, jumpStep } from './controls';
import { nextTrack, previousTrack } from './queue';
import './player.css';

export interface AudioPlayerBarProps {
  video: Video;
  queue: readonly Video[];
  autoPlayNext: boolean;
  autoPlayMode: AutoPlayMode;
  onCyclePlaybackMode?: () => void;
  onClose: () => void;
  onSelectTrack: (video: Video) => void;
  onUpdateRating: (videoId: string, rating: number) => void;
  onRelink: (videoId: string) => void;
  onRename?: (videoId: string, newName: string) => void;
  onUpdateMetadata?: (videoId: string, artist: string | null, album: string | null) => void;
  externalPlayerPath: string;
  onOpenSettings: () => void;
  onOpenTagEditor?: () => void;
}

const iconButton = 'rounded-full p-1.5 hover:bg-surface-hover disabled:cursor-not-allowed disabled:opacity-40';
const field = 'min-w-0 rounded border border-accent bg-background px-2 py-0.5 text-sm outline-none';
const textButton = 'rounded px-2 py-0.5 text-xs hover:bg-surface-hover';

const startPlayback = (element: HTMLMediaElement): Promise<void> => Promise.resolve(element.play());

const missingFileText = '再生できません: ファイルが見つかりません';

/** Why a track does not play, told on the bar instead of the continuation stopping without a word. */
async function trackFailureText(path: string): Promise<string> {
  return (await checkPathExists(path)) ? '再生できません: この形式には対応していません' : missingFileText;
}

/**
 * The bar across the bottom of the window that plays audio items, moves through its queue and
 * offers the track's small edits. It keeps no playback positions: every track starts at 0.
 */
export function AudioPlayerBar(props: AudioPlayerBarProps) {
  const { video } = props;
  const latestProps = useRef(props);
  latestProps.current = props;
  const url = playableMediaUrl(video.videoUrl);
  const playable = !video.needsExternalPlayer;

  const mediaRef = useRef<HTMLAudioElement | null>(null);
  const [playing, setPlaying] = useState(true);
  const [currentTime, setCurrentTime] = useState(0);
  const [duration, setDuration] = useState(video.duration);
  const [volume, setVolume] = useState(() => readSetting('audioVolume'));
  const [muted, setMuted] = useState(false);
  const [rate, setRate] = useState(() => readSetting('playbackRate'));
  const [menuOpen, setMenuOpen] = useState(false);
  const [trackError, setTrackError] = useState<string | null>(null);
  const latest = useRef({ volume, muted, rate });
  latest.current = { volume, muted, rate };

  // The stored volume, corrected to 0..1 when it was not, is written back once.
  useEffect(() => writeSetting('audioVolume', String(latest.current.volume)), []);

  // A new track (or the same one under a new path) starts from its beginning.
  useEffect(() => {
    setPlaying(true);
    setCurrentTime(0);
    setDuration(latestProps.current.video.duration);
    setMenuOpen(false);
    setTrackError(null);
  }, [video.id, url]);

  // A remote address never loads: the track counts as missing.
  useEffect(() => {
    if (url !== null || !playable) return;
    setPlaying(false);
    setTrackError(missingFileText);
  }, [url, playable]);

  const attachMedia = useCallback((element: HTMLAudioElement | null) => {
    mediaRef.current = element;
    if (!element) return;
    element.volume = elementVolume(latest.current.volume);
    element.muted = latest.current.muted;
  }, []);

  const togglePlay = useCallback(() => {
    const element = mediaRef.current;
    if (!element) return;
    if (element.paused) void startPlayback(element).catch(() => {});
    else element.pause();
  }, []);

  const toggleMute = useCallback(() => {
    const next = !latest.current.muted;
    latest.current.muted = next;
    setMuted(next);
    if (mediaRef.current) mediaRef.current.muted = next;
  }, []);

  const changeVolume = (value: number) => {
    setVolume(value);
    writeSetting('audioVolume', String(value));
    if (mediaRef.current) mediaRef.current.volume = elementVolume(value);
  };

  const cycleRate = () => {
    const next = nextPlaybackRate(rate);
    setRate(next);
    writeSetting('playbackRate', String(next));
    if (mediaRef.current) mediaRef.current.playbackRate = next;
  };

  const seek = (time: number) => {
    const element = mediaRef.current;
    if (!element) return;
    element.currentTime = time;
    setCurrentTime(time);
  };

  /** Moving to the track that is already current changes nothing. */
  const goTo = useCallback((track: Video | null) => {
    if (track && track.id !== latestProps.current.video.id) latestProps.current.onSelectTrack(track);
  }, []);

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (isEditingTarget(event.target)) return;
      const action = audioKeyAction(event.key);
      if (!action) return;
      if (action === 'togglePlay') event.preventDefault();
      const element = mediaRef.current;
      if (action === 'mute') toggleMute();
      else if (!element) return;
      else if (action === 'togglePlay') togglePlay();
      else if (action === 'back10') element.currentTime = Math.max(0, element.currentTime - jumpStep);
      else element.currentTime = Math.min(element.currentTime + jumpStep, Number.isFinite(element.duration) ? element.duration : Infinity);
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, [toggleMute, togglePlay]);

  const trackId = video.id;
  const mediaEvents = {
    onPlay: () => setPlaying(true),
    onPause: () => setPlaying(false),
    onTimeUpdate: (event: { currentTarget: HTMLAudioElement }) => setCurrentTime(event.currentTarget.currentTime),
    onLoadedMetadata: (event: { currentTarget: HTMLAudioElement }) => {
      const element = event.currentTarget;
      if (Number.isFinite(element.duration) && element.duration > 0) setDuration(element.duration);
      element.playbackRate = latest.current.rate;
    },
    onEnded: (event: { currentTarget: HTMLAudioElement }) => {
      const element = event.currentTarget;
      const { autoPlayNext, autoPlayMode, queue, video: current } = latestProps.current;
      if (!autoPlayNext) return;
      if (autoPlayMode === 'repeat') {
        element.currentTime = 0;
        void startPlayback(element).catch(() => {});
        return;
      }
      goTo(nextTrack(current, queue, autoPlayMode));
    },
    onError: (event: { currentTarget: HTMLAudioElement }) => {
      const { videoUrl } = latestProps.current.video;
      console.error('[AudioPlayerBar] cannot play', videoUrl, 'media error', event.currentTarget.error?.code);
      setPlaying(false);
      void trackFailureText(videoUrl).then((text) => {
        if (latestProps.current.video.id === trackId) setTrackError(text);
      });
    },
  };

  const openExternally = async (playerPath: string) => {
    try {
      await commands.openWithExternalPlayer(playerPath, video.videoUrl);
    } catch (error) {
      reportFailure('外部プレーヤーの起動に失敗しました', error, { log: 'open_with_external_player failed:' });
    }
  };
  const playerPath = props.externalPlayerPath.trim();
  const seekEnd = seekBarEnd(duration, video.duration);

  return (
    <div className="flex shrink-0 flex-col border-t border-surface-hover bg-surface" data-testid="audio-bar">
      {playable && url && (
        <audio key={`${trackId}\n${url}`} ref={attachMedia} src={url} autoPlay data-testid="audio-media" {...mediaEvents} />
      )}
      {playable && (
        <input
          type="range"
          min={0}
          max={seekEnd}
          step={0.1}
          value={currentTime}
          onChange={(event) => seek(Number(event.target.value))}
          className="rk-thin-range block w-full"
          style={{ '--rk-filled': `${(Math.min(currentTime, seekEnd) / seekEnd) * 100}%` } as CSSProperties}
          aria-label="seek"
          data-testid="audio-seek"
        />
      )}
      <div className="flex items-center gap-3 px-4 py-2">
        <Cover video={video} />
        <div className="flex min-w-0 flex-1 flex-col">
          <TitleLine video={video} onRename={props.onRename} />
          <ArtistAlbumLine video={video} onUpdateMetadata={props.onUpdateMetadata} />
        </div>
        <RatingButtons rating={video.rating} onChange={(rating) => props.onUpdateRating(trackId, rating)} upTitle="Good" downTitle="Bad" />
        {playable ? (
          <div className="flex items-center gap-1">
            <button type="button" className={iconButton} title="前の曲" onClick={() => goTo(previousTrack(video, props.queue))}>
              <SkipBack size={18} />
            </button>
            <button
              type="button"
              className="flex h-9 w-9 items-center justify-center rounded-full bg-accent text-white hover:bg-accent-hover"
              title={playing ? '一時停止' : '再生'}
              onClick={togglePlay}
              data-testid="audio-play"
            >
              {playing ? <Pause size={18} /> : <Play size={18} className="ml-0.5" />}
            </button>
            <button type="button" className={iconButton} title="次の曲" onClick={() => goTo(nextTrack(video, props.queue, props.autoPlayMode))}>
              <SkipForward size={18} />
            </button>
            {trackError ? (
              <span className="ml-2 flex items-center gap-1 text-xs text-red-500" role="alert" data-testid="audio-error">
                <AlertTriangle size={14} />
                {trackError}
              </span>
            ) : (
              <span className="ml-2 min-w-[88px] font-mono text-xs text-text-secondary" data-testid="audio-time">
                {formatTime(currentTime)} / {formatTime(duration)}
              </span>
            )}
          </div>
        ) : playerPath !== '' ? (
          <button type="button" className={`${textButton} flex items-center gap-1 border border-surface-hover`} title="外部プレーヤーで再生" onClick={() => void openExternally(playerPath)}>
            <ExternalLink size={14} />
            外部プレーヤーで再生
          </button>
        ) : (
          <button type="button" className={`${textButton} flex items-center gap-1 border border-surface-hover`} title="外部プレーヤー（VLC等）を設定する" onClick={props.onOpenSettings}>
            <Settings size={14} />
            外部プレーヤーを設定
          </button>
        )}
        <ContinuationChip settings={{ autoPlayNext: props.autoPlayNext, autoPlayMode: props.autoPlayMode }} onCycle={props.onCyclePlaybackMode} />
        <button type="button" className={`${iconButton} flex items-center gap-1 px-2 text-xs`} title="再生速度を変更" onClick={cycleRate} data-testid="audio-rate">
          <Gauge size={16} />
          {formatPlaybackRate(rate)}
        </button>
        <div className="flex items-center">
          <button type="button" className={iconButton} onClick={toggleMute} data-testid="audio-mute">
            {muted ? <VolumeX size={18} /> : <Volume2 size={18} />}
          </button>
          <input
            type="range"
            min={0}
            max={1}
            step={0.05}
            value={volume}
            onChange={(event) => changeVolume(Number(event.target.value))}
            className="w-20 accent-accent"
            aria-label="volume"
            data-testid="audio-volume"
          />
        </div>
        <MoreMenu
          open={menuOpen}
          onOpenChange={setMenuOpen}
          entries={[
            ...(props.onOpenTagEditor ? [{ label: 'タグを編集', run: props.onOpenTagEditor }] : []),
            { label: 'ファイルを再リンク', run: () => props.onRelink(trackId) },
            {
              label: '元ファイルのフォルダを開く',
              run: () => void commands.openFolder(video.videoUrl).catch((error) => console.error('open_folder failed:', error)),
            },
          ]}
        />
        <button type="button" className={iconButton} title="プレイヤーを閉じる" onClick={props.onClose} data-testid="audio-close">
          <X size={18} />
        </button>
      </div>
    </div>
  );
}

function Cover({ video }: { video: Video }) {
  const [failed, setFailed] = useState(false);
  useEffect(() => setFailed(false), [video.thumbnailUrl]);
  return (
    <div className="flex h-12 w-12 shrink-0 items-center justify-center overflow-hidden rounded-md bg-gradient-to-br from-accent to-accent-hover text-white">
      {video.thumbnailUrl && !failed ? (
        <img src={mediaUrl(video.thumbnailUrl)} alt="" className="h-full w-full object-cover" onError={() => setFailed(true)} />
      ) : (
        <Music size={22} />
      )}
    </div>
  );
}

/** A line that shows a pencil button while hovered, and an editor in its place while editing. */
function EditableLine({ shown, editor, editing }: { shown: ReactNode; editor: ReactNode; editing: boolean }) {
  return <div className="group flex min-w-0 items-center gap-1">{editing ? editor : shown}</div>;
}

function TitleLine({ video, onRename }: { video: Video; onRename?: (videoId: string, newName: string) => void }) {
  const [editing, setEditing] = useState(false);
  const [draft, setDraft] = useState(video.title);
  useEffect(() => {
    setEditing(false);
    setDraft(video.title);
  }, [video.id, video.title, video.artist, video.album]);

  const save = () => {
    const name = renamedTo(video.title, draft);
    if (name !== null) onRename?.(video.id, name);
    setEditing(false);
  };
  const cancel = () => {
    setEditing(false);
    setDraft(video.title);
  };
  return (
    <EditableLine
      editing={editing}
      shown={
        <>
          <span className="truncate font-bold" title={video.title} data-testid="audio-title">
            {video.title}
          </span>
          {onRename && (
            <button type="button" className={`${iconButton} invisible group-hover:visible`} title="タイトルを変更" onClick={() => setEditing(true)}>
              <Pencil size={12} />
            </button>
          )}
        </>
      }
      editor={
        <div className="flex min-w-0 flex-1 flex-col gap-0.5">
          <div className="flex items-center gap-1">
            <input autoFocus value={draft} onChange={(event) => setDraft(event.target.value)} onKeyDown={editorKeys(save, cancel)} className={`${field} flex-1`} data-testid="audio-title-field" />
            <button type="button" className={textButton} onClick={save}>
              <Check size={12} className="mr-0.5 inline" />
              保存
            </button>
            <button type="button" className={textButton} onClick={cancel}>
              キャンセル
            </button>
          </div>
          <span className="text-[10px] text-yellow-500">ディスク上の実ファイル名も変更されます。</span>
        </div>
      }
    />
  );
}

function ArtistAlbumLine({
  video,
  onUpdateMetadata,
}: {
  video: Video;
  onUpdateMetadata?: (videoId: string, artist: string | null, album: string | null) => void;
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
    if (change) onUpdateMetadata?.(video.id, change.artist, change.album);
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
          {onUpdateMetadata && (
            <button type="button" className={`${iconButton} invisible group-hover:visible`} title="アーティスト・アルバムを編集（元ファイルは変更されません）" onClick={() => setEditing(true)}>
              <Pencil size={12} />
            </button>
          )}
        </>
      }
      editor={
        <div className="flex min-w-0 flex-1 items-center gap-1">
          <input autoFocus placeholder="アーティスト" value={artist} onChange={(event) => setArtist(event.target.value)} onKeyDown={keys} className={`${field} w-1/2`} />
          <input placeholder="アルバム" value={album} onChange={(event) => setAlbum(event.target.value)} onKeyDown={keys} className={`${field} w-1/2`} />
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

interface MenuEntry {
  label: string;
  run: () => void;
}

function MoreMenu({ open, onOpenChange, entries }: { open: boolean; onOpenChange: (open: boolean) => void; entries: readonly MenuEntry[] }) {
  return (
    <div className="relative">
      <button type="button" className={iconButton} title="その他の操作" onClick={() => onOpenChange(!open)} data-testid="audio-more">
        <EllipsisVertical size={18} />
      </button>
      {open && (
        <>
          <div className="fixed inset-0" style={{ zIndex: layers.popupClickCatcher }} onClick={() => onOpenChange(false)} />
          <div
            className="absolute right-0 bottom-full mb-2 w-52 overflow-hidden rounded-lg border border-surface-hover bg-surface py-1 text-sm shadow-xl"
            style={{ zIndex: layers.popup }}
          >
            {entries.map((entry) => (
              <button
                key={entry.label}
                type="button"
                className="block w-full px-3 py-2 text-left hover:bg-surface-hover"
                onClick={() => {
                  onOpenChange(false);
                  entry.run();
                }}
              >
                {entry.label}
              </button>
            ))}
          </div>
        </>
      )}
    </div>
  );
}
