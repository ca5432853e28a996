import type { HTMLAttributes, ReactNode } from 'react';

/** The card as assistive tools and tests find it, and its size and look. */
type CardAttributes = Pick<HTMLAttributes<HTMLDivElement>, 'role' | 'aria-label' | 'aria-modal' | 'className'> & {
  'data-testid'?: string;
};

export interface ModalFrameProps extends CardAttributes {
  /** Its place in the layer table (lib/layers). */
  layer: number;
  /** The backdrop's tint, blur and entry. */
  backdrop?: string;
  /** A click on the backdrop beside the card; without it the backdrop only keeps clicks from the page. */
  onBackdropClick?: () => void;
  children: ReactNode;
}

const stopClick = (event: { stopPropagation: () => void }) => event.stopPropagation();

/** Every dialog's frame: a backdrop over the whole window at the dialog's layer, the card centred on it. */
export function ModalFrame({ layer, backdrop = 'bg-black/60', onBackdropClick, children, ...card }: ModalFrameProps) {
  return (
    <div
      className={`fixed inset-0 flex items-center justify-center p-4 ${backdrop}`}
      style={{ zIndex: layer }}
      onClick={onBackdropClick}
    >
      {/* Clicks inside the card stay there: none of them reaches the backdrop. */}
      <div {...card} onClick={stopClick}>
        {children}
      </div>
    </div>
  );
}
