import { RefreshCw, X } from 'lucide-react';
import { createPortal } from 'react-dom';
import { layers } from '../lib/layers';
import { ModalFrame } from '../lib/ModalFrame';
import type { ThumbnailPreset } from '../lib/settings';

export type ThumbnailChoice = 'frame' | 'quad';

interface ThumbnailPickerProps {
  preset: ThumbnailPreset;
  currentFrameImage: string | null;
  frameUnavailable: boolean;
  quadImage: string | null;
  quadUnavailable: boolean;
  saving: boolean;
  onChoose: (choice: ThumbnailChoice) => void;
  onClose: () => void;
}

/**
 * The two candidates for the open item's thumbnail; a click on one stores it. The layer lies over
 * the whole window: it is placed in the body, since the player's rising animation leaves a transform
 * that would otherwise make the player the frame of anything fixed inside it.
 */
export function ThumbnailPicker(props: ThumbnailPickerProps) {
  const close = () => {
    if (!props.saving) props.onClose();
  };
  return createPortal(
    <ModalFrame
      layer={layers.playerDialog}
      onBackdropClick={close}
      data-testid="thumbnail-picker"
      className="w-full max-w-lg rounded-xl bg-surface p-5 shadow-2xl"
    >
      <div className="mb-4 flex items-center gap-2">
        <h2 className="text-lg font-bold">サムネイルを選択</h2>
        <span
          className="rounded bg-surface-hover px-1.5 py-0.5 font-mono text-xs text-text-secondary"
          data-testid="picker-size"
        >
          {props.preset.width}×{props.preset.height}
        </span>
        <button
          type="button"
          className="ml-auto rounded-full p-1 hover:bg-surface-hover disabled:opacity-40"
          disabled={props.saving}
          onClick={close}
        >
          <X size={18} />
        </button>
      </div>
      <div className="grid grid-cols-2 gap-4">
        <Candidate
          heading="現在のフレーム"
          image={props.currentFrameImage}
          alt="Current frame"
          unavailable={props.frameUnavailable}
          disabled={props.saving}
          onChoose={() => props.onChoose('frame')}
        />
        <Candidate
          heading="四分割サムネイル"
          image={props.quadImage}
          alt="Quad thumbnail"
          unavailable={props.quadUnavailable}
          disabled={props.saving}
          onChoose={() => props.onChoose('quad')}
        />
      </div>
      <p className="mt-4 text-center text-xs text-text-secondary">クリックしてサムネイルを選択してください</p>
    </ModalFrame>,
    document.body,
  );
}

interface CandidateProps {
  heading: string;
  image: string | null;
  alt: string;
  /** Without an image: "cannot capture" when set, a spinner while it is still being made otherwise. */
  unavailable: boolean;
  disabled: boolean;
  onChoose: () => void;
}

function Candidate({ heading, image, alt, unavailable, disabled, onChoose }: CandidateProps) {
  const box = 'flex aspect-video w-full items-center justify-center overflow-hidden rounded-lg bg-surface-hover';
  return (
    <div className="flex flex-col gap-2">
      <h3 className="text-sm font-semibold">{heading}</h3>
      {image ? (
        <button
          type="button"
          className={`group relative ${box} ring-accent hover:ring-2`}
          disabled={disabled}
          onClick={onChoose}
        >
          <img src={image} alt={alt} className="h-full w-full object-cover" />
          <span className="pointer-events-none absolute rounded bg-accent px-2 py-0.5 text-xs text-white opacity-0 group-hover:opacity-100">
            選択
          </span>
        </button>
      ) : unavailable ? (
        <div className={`${box} text-sm text-text-secondary`}>キャプチャ不可</div>
      ) : (
        <div className={box}>
          <RefreshCw size={20} className="animate-spin text-text-secondary" />
        </div>
      )}
    </div>
  );
}

/** The information panel's button that opens the picker; it waits while the four-frame image is made. */
export function ThumbnailButton({ generating, onClick }: { generating: boolean; onClick: () => void }) {
  return (
    <button
      type="button"
      className="flex items-center gap-2 rounded-lg bg-surface px-3 py-2 text-sm hover:bg-surface-hover disabled:cursor-wait disabled:opacity-60"
      title="サムネイルを変更"
      disabled={generating}
      onClick={onClick}
      data-testid="thumbnail-button"
    >
      <RefreshCw size={16} className={generating ? 'animate-spin' : ''} />
      {generating ? '生成中...' : 'サムネイルを再生成'}
    </button>
  );
}
