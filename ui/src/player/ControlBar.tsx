import {
  Bookmark,
  Gauge,
  Maximize,
  Pause,
  Play,
  RectangleHorizontal,
  SkipBack,
  SkipForward,
  Volume2,
  VolumeX,
} from 'lucide-react';
import type { ReactNode } from 'react';
import { formatPlaybackRate, formatTime } from '../lib/format';
import { ContinuationChip } from './ContinuationChip';
import type { ContinuationSettings } from '../model/queue';

export interface ControlBarProps {
  seekBar: ReactNode;
  isPlaying: boolean;
  currentTime: number;
  duration: number;
  volume: number;
  muted: boolean;
  rate: number;
  hasNext: boolean;
  continuation: ContinuationSettings;
  onRestart: () => void;
  onTogglePlay: () => void;
  onNext: () => void;
  onVolumeChange: (value: number) => void;
  onToggleMute: () => void;
  onCycleContinuation?: () => void;
  onCycleRate: () => void;
  onAddBookmark: () => void;
  onToggleTheater: () => void;
  onToggleFullscreen: () => void;
}

const iconButton = 'rounded-full p-1.5 text-white hover:bg-white/15 disabled:cursor-not-allowed disabled:opacity-40';

export function ControlBar(props: ControlBarProps) {
  return (
    <div className="flex flex-col gap-2">
      {props.seekBar}
      <div className="flex items-center justify-between gap-3 text-white">
        <div className="flex items-center gap-1">
          <button type="button" className={iconButton} title="動画の冒頭に戻る" onClick={props.onRestart}>
            <SkipBack size={20} />
          </button>
          <button type="button" className={iconButton} data-testid="play-pause" onClick={props.onTogglePlay}>
            {props.isPlaying ? <Pause size={22} /> : <Play size={22} />}
          </button>
          <button
            type="button"
            className={iconButton}
            title={props.hasNext ? '次の動画へ' : '次の動画がありません'}
            disabled={!props.hasNext}
            onClick={props.onNext}
            data-testid="next-item"
          >
            <SkipForward size={20} />
          </button>
          <VolumeGroup
            volume={props.volume}
            muted={props.muted}
            onChange={props.onVolumeChange}
            onToggleMute={props.onToggleMute}
          />
          <span className="ml-2 font-mono text-sm" data-testid="time-text">
            {formatTime(props.currentTime)} / {formatTime(props.duration)}
          </span>
        </div>
        <div className="flex items-center gap-1">
          {props.onCycleContinuation && (
            <ContinuationChip settings={props.continuation} onCycle={props.onCycleContinuation} />
          )}
          <button
            type="button"
            className={`${iconButton} flex items-center gap-1 px-2 text-sm`}
            title="再生速度を変更"
            onClick={props.onCycleRate}
            data-testid="rate"
          >
            <Gauge size={18} />
            {formatPlaybackRate(props.rate)}
          </button>
          <button
            type="button"
            className={iconButton}
            title="現在の再生位置をブックマーク (B)"
            onClick={props.onAddBookmark}
            data-testid="add-bookmark"
          >
            <Bookmark size={20} />
          </button>
          <button type="button" className={iconButton} title="Theater Mode (T)" onClick={props.onToggleTheater}>
            <RectangleHorizontal size={20} />
          </button>
          <button type="button" className={iconButton} title="Fullscreen (F)" onClick={props.onToggleFullscreen}>
            <Maximize size={20} />
          </button>
        </div>
      </div>
    </div>
  );
}

function VolumeGroup({
  volume,
  muted,
  onChange,
  onToggleMute,
}: {
  volume: number;
  muted: boolean;
  onChange: (value: number) => void;
  onToggleMute: () => void;
}) {
  return (
    <div className="group flex items-center">
      <button type="button" className={iconButton} onClick={onToggleMute} data-testid="mute">
        {muted || volume === 0 ? <VolumeX size={20} /> : <Volume2 size={20} />}
      </button>
      <div className="w-0 overflow-hidden transition-all duration-300 group-hover:w-20">
        <input
          type="range"
          min={0}
          max={1}
          step={0.05}
          value={muted ? 0 : volume}
          onChange={(event) => onChange(Number(event.target.value))}
          className="block w-20 accent-[#e53935]"
          data-testid="volume"
        />
      </div>
    </div>
  );
}
