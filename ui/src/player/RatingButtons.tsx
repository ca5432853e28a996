import { ThumbsDown, ThumbsUp } from 'lucide-react';

export const maxRating = 3;

interface RatingButtonsProps {
  /** -3 to +3; an absent rating counts as 0. */
  rating: number | null | undefined;
  onChange: (rating: number) => void;
  upTitle: string;
  downTitle: string;
}

const button =
  'flex items-center gap-1 px-3 py-1.5 text-sm hover:bg-surface-hover disabled:cursor-not-allowed disabled:opacity-40';

/** Thumbs up and down: one step each, up to +3 and down to -3; the side the rating leans to shows it. */
export function RatingButtons({ rating, onChange, upTitle, downTitle }: RatingButtonsProps) {
  const value = rating ?? 0;
  return (
    <div className="flex overflow-hidden rounded-full border border-surface-hover" data-testid="rating">
      <button
        type="button"
        title={upTitle}
        className={`${button} ${value > 0 ? 'text-green-500' : ''}`}
        disabled={value >= maxRating}
        onClick={() => value < maxRating && onChange(value + 1)}
        data-testid="rating-up"
      >
        <ThumbsUp size={16} fill={value > 0 ? 'currentColor' : 'none'} />
        {value > 0 && <span>+{value}</span>}
      </button>
      <button
        type="button"
        title={downTitle}
        className={`${button} border-l border-surface-hover ${value < 0 ? 'text-red-500' : ''}`}
        disabled={value <= -maxRating}
        onClick={() => value > -maxRating && onChange(value - 1)}
        data-testid="rating-down"
      >
        <ThumbsDown size={16} fill={value < 0 ? 'currentColor' : 'none'} />
        {value < 0 && <span>{value}</span>}
      </button>
    </div>
  );
}
