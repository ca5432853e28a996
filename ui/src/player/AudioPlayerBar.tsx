import {
  AlertTriangle,
  EllipsisVertical,
  ExternalLink,
  Gauge,
  Pause,
  Play,
  Settings,
  SkipBack,
  SkipForward,
  Volume2,
  VolumeX,
  X,
} from 'lucide-react';
import { useCallback, useEffect, useRef, useState, type CSSProperties } from 'react';
import { checkPathExists } from '../lib/path-check';
import * as commands from '../lib/commands';
import { formatPlaybackRate, formatTime } from '../lib/format';
import { layers } from '../lib/layers';
import { playableMediaUrl } from '../lib/media-url';
import { reportFailure } from '../lib/message-box';
import type { Video } from '../lib/records';
import type { AutoPlayMode } from '../lib/settings';
import { ContinuationChip } from './ContinuationChip';
import { RatingButtons } from './RatingButtons';
import { iconButton, textButton, TrackInfo } from './TrackInfo';
import { audioKeyAction, isEditingTarget, seekBarEnd } from './audio-bar';
import { jumpStep } from './controls';
import { nextTrack, previousTrack } from '../model/queue';
import { playFromStart, useMediaControl, useWindowKeyDown } from './use-media-control';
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

  const [playing, setPlaying] = useState(true);
  const [currentTime, setCurrentTime] = useState(0);
  const [duration, setDuration] = useState(video.duration);
  const [menuOpen, setMenuOpen] = useState(false);
  const [trackError, setTrackError] = useState<string | null>(null);
  const { media, attach, volume, muted, rate, changeVolume, toggleMute, cycleRate, applyRate, togglePlay, skip } =
    useMediaControl<HTMLAudioElement>({
      volumeSetting: 'audioVolume',
      storesReadVolume: true,
      skipEnd: (element) => (Number.isFinite(element.duration) ? element.duration : Infinity),
    });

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

  const seek = (time: number) => {
    const element = media();
    if (!element) return;
    element.currentTime = time;
    setCurrentTime(time);
  };

  /** Moving to the track that is already current changes nothing. */
  const goTo = useCallback((track: Video | null) => {
    if (track && track.id !== latestProps.current.video.id) latestProps.current.onSelectTrack(track);
  }, []);

  useWindowKeyDown((event) => {
    const action = isEditingTarget(event.target) ? undefined : audioKeyAction(event.key);
    if (!action) return;
    if (action === 'togglePlay') event.preventDefault();
    if (action === 'mute') toggleMute();
    else if (action === 'togglePlay') togglePlay();
    else skip(action === 'back10' ? -jumpStep : jumpStep);
  });

  const trackId = video.id;
  const mediaEvents = {
    onPlay: () => setPlaying(true),
    onPause: () => setPlaying(false),
    onTimeUpdate: (event: { currentTarget: HTMLAudioElement }) => setCurrentTime(event.currentTarget.currentTime),
    onLoadedMetadata: (event: { currentTarget: HTMLAudioElement }) => {
      const element = event.currentTarget;
      if (Number.isFinite(element.duration) && element.duration > 0) setDuration(element.duration);
      applyRate(element);
    },
    onEnded: (event: { currentTarget: HTMLAudioElement }) => {
      const element = event.currentTarget;
      const { autoPlayNext, autoPlayMode, queue, video: current } = latestProps.current;
      if (!autoPlayNext) return;
      if (autoPlayMode === 'repeat') {
        playFromStart(element);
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
        <audio key={`${trackId}\n${url}`} ref={attach} src={url} autoPlay data-testid="audio-media" {...mediaEvents} />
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
        <TrackInfo video={video} onRename={props.onRename} onUpdateMetadata={props.onUpdateMetadata} />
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
