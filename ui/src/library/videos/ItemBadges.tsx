import { ThumbsDown, ThumbsUp } from 'lucide-react';
import { ratingText } from '../../model/item-display';

/** Green "+n" or red "-n"; nothing for an unrated item. */
export function RatingBadge({ rating, className = '' }: { rating: number; className?: string }) {
  if (!rating) return null;
  const positive = rating > 0;
  const Icon = positive ? ThumbsUp : ThumbsDown;
  return (
    <span
      className={`flex items-center gap-0.5 rounded px-1 py-0.5 text-[10px] font-semibold text-white ${
        positive ? 'bg-green-600' : 'bg-red-600'
      } ${className}`}
      data-rating={rating}
    >
      <Icon size={10} />
      {ratingText(rating)}
    </span>
  );
}

export const missingTooltip = 'ファイルが見つかりません — クリックで再連携';

export function MissingBadge({ className = '' }: { className?: string }) {
  return (
    <span className={`rounded bg-yellow-500 px-1.5 py-0.5 text-[10px] font-bold text-black ${className}`}>
      ⚠ リンク切れ
    </span>
  );
}

export function SelectionCheckbox({
  selected,
  missing = false,
  onToggle,
  className = '',
}: {
  selected: boolean;
  missing?: boolean;
  onToggle: () => void;
  className?: string;
}) {
  const tone = missing ? 'border-red-400' : 'border-white';
  const fill = selected ? (missing ? 'bg-red-600' : 'bg-accent') : 'bg-black/60';
  return (
    <button
      type="button"
      role="checkbox"
      aria-checked={selected}
      className={`flex h-6 w-6 items-center justify-center rounded border-2 text-xs text-white ${tone} ${fill} ${className}`}
      onPointerDown={(event) => event.stopPropagation()}
      onClick={(event) => {
        event.stopPropagation();
        onToggle();
      }}
    >
      {selected ? '✓' : ''}
    </button>
  );
}
