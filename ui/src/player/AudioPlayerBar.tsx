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
import * as commands from '../lib/commands';
import { formatPlaybackRate, formatTime } from '../lib/format';
import { layers } from '../lib/layers';
import { Menu, type MenuAnchor } from '../lib/Menu';
import { reportFailure } from '../lib/message-box';
import type { Video } from '../lib/records';
import type { EditingActions } from '../state/editing-actions';
import type { Dialogs } from '../state/use-dialogs';
import type { Library } from '../state/use-library';
import type { Navigation } from '../state/use-navigation';
import type { Playback } from '../state/use-playback';
import type { Settings as SettingsState } from '../state/use-settings';
import { ContinuationChip } from './ContinuationChip';
import { RatingButtons } from './RatingButtons';
import { iconButton, textButton, TrackInfo } from './TrackInfo';
import { audioKeyAction, isEditingTarget, seekBarEnd } from './audio-bar';
import { jumpStep } from './controls';
import { currentRecord, nextTrack, previousTrack } from '../model/queue';
import { useAudioElement } from './use-audio-element';
import { playFromStart, useWindowKeyDown } from './use-media-control';
import './player.css';

export interface AudioPlayerBarProps {
  /** The track it plays. */
  video: Video;
  library: Pick<Library, 'allVideos'>;
  playback: Pick<
    Playback,
    'audioQueue' | 'updateAudioItem' | 'closeAudio' | 'autoPlayNext' | 'autoPlayMode' | 'cyclePlaybackMode'
  >;
  navigation: Pick<Navigation, 'relinkItem'>;
  actions: Pick<EditingActions, 'updateRating' | 'renameItem' | 'updateAudioMetadata'>;
  settings: Pick<SettingsState, 'externalPlayerPath' | 'openSettings'>;
  dialogs: Pick<Dialogs, 'openTagEditor'>;
}

/** The menu opens this far above its button, its right edge on the button's. */
const menuGap = 8;

/**
 * The bar across the bottom of the window that plays audio items, moves through its queue and
 * offers the track's small edits.
 */
export function AudioPlayerBar(props: AudioPlayerBarProps) {
  const { video, playback, actions, settings } = props;
  const latestProps = useRef(props);
  latestProps.current = props;

  /** Moving to the track that is already current changes nothing. */
  const goTo = useCallback((track: Video | null) => {
    const latest = latestProps.current;
    if (track && track.id !== latest.video.id)
      latest.playback.updateAudioItem(currentRecord(track, latest.library.allVideos));
  }, []);

  const trackEnded = useCallback(
    (element: HTMLAudioElement) => {
      const { autoPlayNext, autoPlayMode, audioQueue } = latestProps.current.playback;
      if (!autoPlayNext) return;
      if (autoPlayMode === 'repeat') playFromStart(element);
      else goTo(nextTrack(latestProps.current.video, audioQueue, autoPlayMode));
    },
    [goTo],
  );
  const player = useAudioElement({ track: video, trackEnded });
  const {
    url,
    playable,
    playing,
    currentTime,
    duration,
    trackError,
    volume,
    muted,
    rate,
    toggleMute,
    togglePlay,
    skip,
  } = player;

  const [menuAt, setMenuAt] = useState<MenuAnchor | null>(null);
  useEffect(() => setMenuAt(null), [video.id, url]);

  useWindowKeyDown((event) => {
    const action = isEditingTarget(event.target) ? undefined : audioKeyAction(event.key);
    if (!action) return;
    if (action === 'togglePlay') event.preventDefault();
    if (action === 'mute') toggleMute();
    else if (action === 'togglePlay') togglePlay();
    else skip(action === 'back10' ? -jumpStep : jumpStep);
  });

  const trackId = video.id;
  const openExternally = async (playerPath: string) => {
    try {
      await commands.openWithExternalPlayer(playerPath, video.videoUrl);
    } catch (error) {
      reportFailure('外部プレーヤーの起動に失敗しました', error, { log: 'open_with_external_player failed:' });
    }
  };
  const playerPath = settings.externalPlayerPath.trim();
  const seekEnd = seekBarEnd(duration, video.duration);
  const continuation = { autoPlayNext: playback.autoPlayNext, autoPlayMode: playback.autoPlayMode };

  return (
    <div className="flex shrink-0 flex-col border-t border-surface-hover bg-surface" data-testid="audio-bar">
      {playable && url && (
        <audio
          key={`${trackId}\n${url}`}
          ref={player.attach}
          src={url}
          autoPlay
          data-testid="audio-media"
          {...player.events}
        />
      )}
      {playable && (
        <input
          type="range"
          min={0}
          max={seekEnd}
          step={0.1}
          value={currentTime}
          onChange={(event) => player.seek(Number(event.target.value))}
          className="rk-thin-range block w-full"
          style={{ '--rk-filled': `${(Math.min(currentTime, seekEnd) / seekEnd) * 100}%` } as CSSProperties}
          aria-label="seek"
          data-testid="audio-seek"
        />
      )}
      <div className="flex items-center gap-3 px-4 py-2">
        <TrackInfo video={video} onRename={actions.renameItem} onUpdateMetadata={actions.updateAudioMetadata} />
        <RatingButtons
          rating={video.rating}
          onChange={(rating) => void actions.updateRating(trackId, rating)}
          upTitle="Good"
          downTitle="Bad"
        />
        {playable ? (
          <div className="flex items-center gap-1">
            <button
              type="button"
              className={iconButton}
              title="前の曲"
              onClick={() => goTo(previousTrack(video, playback.audioQueue))}
            >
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
            <button
              type="button"
              className={iconButton}
              title="次の曲"
              onClick={() => goTo(nextTrack(video, playback.audioQueue, playback.autoPlayMode))}
            >
              <SkipForward size={18} />
            </button>
            {trackError ? (
              <span
                className="ml-2 flex items-center gap-1 text-xs text-red-500"
                role="alert"
                data-testid="audio-error"
              >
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
          <button
            type="button"
            className={`${textButton} flex items-center gap-1 border border-surface-hover`}
            title="外部プレーヤーで再生"
            onClick={() => void openExternally(playerPath)}
          >
            <ExternalLink size={14} />
            外部プレーヤーで再生
          </button>
        ) : (
          <button
            type="button"
            className={`${textButton} flex items-center gap-1 border border-surface-hover`}
            title="外部プレーヤー（VLC等）を設定する"
            onClick={settings.openSettings}
          >
            <Settings size={14} />
            外部プレーヤーを設定
          </button>
        )}
        <ContinuationChip settings={continuation} onCycle={playback.cyclePlaybackMode} />
        <button
          type="button"
          className={`${iconButton} flex items-center gap-1 px-2 text-xs`}
          title="再生速度を変更"
          onClick={player.cycleRate}
          data-testid="audio-rate"
        >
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
            onChange={(event) => player.changeVolume(Number(event.target.value))}
            className="w-20 accent-accent"
            aria-label="volume"
            data-testid="audio-volume"
          />
        </div>
        <button
          type="button"
          className={iconButton}
          title="その他の操作"
          onClick={(event) => {
            const button = event.currentTarget.getBoundingClientRect();
            setMenuAt({ x: button.right, y: button.top - menuGap, corner: 'bottom-right' });
          }}
          data-testid="audio-more"
        >
          <EllipsisVertical size={18} />
        </button>
        <button
          type="button"
          className={iconButton}
          title="プレイヤーを閉じる"
          onClick={playback.closeAudio}
          data-testid="audio-close"
        >
          <X size={18} />
        </button>
      </div>
      {menuAt && (
        <Menu
          at={menuAt}
          layer={layers.popup}
          onClose={() => setMenuAt(null)}
          entries={[
            { label: 'タグを編集', run: () => props.dialogs.openTagEditor(trackId) },
            { label: 'ファイルを再リンク', run: () => void props.navigation.relinkItem(trackId) },
            {
              label: '元ファイルのフォルダを開く',
              run: () =>
                void commands.openFolder(video.videoUrl).catch((error) => console.error('open_folder failed:', error)),
            },
          ]}
        />
      )}
    </div>
  );
}
