import { useEffect, useRef, useState, type MouseEvent as ReactMouseEvent } from 'react';
import { formatTime } from '../lib/format';
import { previewTipX, timeAtPointer } from './controls';

interface SeekBarProps {
  duration: number;
  currentTime: number;
  bufferedEnd: number;
  /** The item's media URL for the hidden preview element; null while no media can be loaded. */
  previewUrl: string | null;
  /** Moves playback (element and shown time); does nothing while a screen replaces the element. */
  onSeek: (time: number) => void;
  /** Moves playback by some seconds from the element's own time. */
  onStep: (seconds: number) => void;
}

const previewWidth = 160;
const previewHeight = 90;

/**
 * The seek bar. Its hover preview seeks a hidden muted element of its own, so the playing element
 * is never moved for a preview; each pointer move asks for one seek and one draw.
 */
export function SeekBar({ duration, currentTime, bufferedEnd, previewUrl, onSeek, onStep }: SeekBarProps) {
  const bar = useRef<HTMLDivElement>(null);
  const preview = useRef<HTMLVideoElement>(null);
  const canvas = useRef<HTMLCanvasElement>(null);
  const [hover, setHover] = useState<{ x: number; time: number; barWidth: number } | null>(null);
  const [hovered, setHovered] = useState(false);
  const latest = useRef({ duration, onSeek, onStep });
  latest.current = { duration, onSeek, onStep };

  const timeAt = (clientX: number) => {
    const rect = bar.current?.getBoundingClientRect();
    return rect ? timeAtPointer(clientX, rect.left, rect.width, latest.current.duration) : 0;
  };

  const showPreview = (event: ReactMouseEvent) => {
    const rect = bar.current?.getBoundingClientRect();
    if (!rect || duration === 0) return;
    const time = timeAtPointer(event.clientX, rect.left, rect.width, duration);
    setHover({ x: event.clientX - rect.left, time, barWidth: rect.width });
    const element = preview.current;
    const target = canvas.current;
    if (!element || !target) return;
    element.addEventListener(
      'seeked',
      () => {
        target.width = previewWidth;
        target.height = previewHeight;
        target.getContext('2d')?.drawImage(element, 0, 0, previewWidth, previewHeight);
      },
      { once: true },
    );
    element.currentTime = time;
  };

  // Pressing the bar drags playback with the pointer anywhere in the window until the button is let go.
  const startDrag = () => {
    const move = (event: MouseEvent) => latest.current.onSeek(timeAt(event.clientX));
    const stop = () => {
      window.removeEventListener('mousemove', move);
      window.removeEventListener('mouseup', stop);
    };
    window.addEventListener('mousemove', move);
    window.addEventListener('mouseup', stop);
  };

  // The wheel steps one second; registered by hand because React's wheel listeners cannot stop the page scrolling.
  useEffect(() => {
    const element = bar.current;
    if (!element) return;
    const wheel = (event: WheelEvent) => {
      event.preventDefault();
      event.stopPropagation();
      latest.current.onStep(event.deltaY > 0 ? 1 : -1);
    };
    element.addEventListener('wheel', wheel, { passive: false });
    return () => element.removeEventListener('wheel', wheel);
  }, []);

  const shownDuration = duration === 0 ? 1 : duration;
  return (
    <div
      ref={bar}
      data-testid="seek-bar"
      className="relative flex h-5 cursor-pointer items-center"
      onMouseEnter={() => setHovered(true)}
      onMouseMove={showPreview}
      onMouseLeave={() => {
        setHovered(false);
        setHover(null);
      }}
      onMouseDown={startDrag}
      onClick={(event) => {
        if (duration !== 0) onSeek(timeAt(event.clientX));
      }}
    >
      <div className={`relative w-full rounded-full bg-white/20 transition-all ${hovered ? 'h-1.5' : 'h-1'}`}>
        <div
          className="absolute inset-y-0 left-0 rounded-full bg-white/10"
          style={{ width: `${(bufferedEnd / shownDuration) * 100}%` }}
        />
        <div
          className="absolute inset-y-0 left-0 rounded-full bg-accent"
          style={{ width: `${(currentTime / shownDuration) * 100}%` }}
        >
          {hovered && (
            <span className="absolute top-1/2 right-0 h-3 w-3 translate-x-1/2 -translate-y-1/2 rounded-full border-2 border-white bg-accent" />
          )}
        </div>
      </div>
      {previewUrl && (
        <video
          key={previewUrl}
          ref={preview}
          src={previewUrl}
          crossOrigin="anonymous"
          muted
          preload="auto"
          className="hidden"
        />
      )}
      <div
        className={`pointer-events-none absolute bottom-8 z-10 -translate-x-1/2 flex-col items-center ${hover ? 'flex' : 'hidden'}`}
        style={{ left: hover ? previewTipX(hover.x, hover.barWidth) : 0 }}
      >
        <div className="overflow-hidden rounded border border-white/20 bg-black shadow-lg">
          <canvas ref={canvas} width={previewWidth} height={previewHeight} className="block h-[90px] w-[160px]" />
          <p className="py-0.5 text-center font-mono text-xs text-white">{formatTime(hover?.time ?? 0)}</p>
        </div>
        <span className="h-0 w-0 border-x-[6px] border-t-[6px] border-x-transparent border-t-black" />
      </div>
    </div>
  );
}
